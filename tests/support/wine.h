// Whether the test runs under Wine, whose data deviates from Windows' in a few
// documented places.
#pragma once

namespace testsupport {

bool runningUnderWine();

}  // namespace testsupport
