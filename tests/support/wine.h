// Tests that run under Wine: telling Wine from Windows, whose data deviates
// in a few documented places, and reaching the host, whose ln makes the
// symbolic links that Wine's own CreateSymbolicLinkW does not.
#pragma once

#include <filesystem>
#include <functional>
#include <initializer_list>
#include <string>

namespace parvelo::testsupport {

bool runningUnderWine();

#ifdef _WIN32
// The host path of a Windows path whose folder exists (the last part need
// not: Wine hides a link whose target is missing); empty outside Wine.
std::wstring hostPath(const std::filesystem::path& path);

// A host command line: the program, then each path as a quoted host path.
std::wstring hostCommand(std::wstring command, std::initializer_list<std::filesystem::path> paths);

// Runs a host program under Wine, e.g. hostCommand(L"/bin/ln -s", {a, b})
// (the program by its host path, up to the first blank), then waits
// (bounded) until done() holds: the handle of a host process does not wait.
bool runHostProgram(std::wstring commandLine, const std::function<bool()>& done);
#endif

}  // namespace parvelo::testsupport
