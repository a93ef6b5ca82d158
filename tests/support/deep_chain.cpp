#include "tests/support/deep_chain.h"

#include <system_error>

#include "tests/support/pdf_writer.h"

namespace parvelo::testsupport {

namespace fs = std::filesystem;

int makeDeepChain(const fs::path& parent, int depth, const std::string& pdf, const std::string& folderName) {
    const fs::path top = parent / folderName;
    const fs::path spare = parent / "n";
    fs::create_directory(top);
    writeBytes(top / "bottom.pdf", pdf);
    int made = 1;
    for (; made < depth; ++made) {
        std::error_code error;
        fs::create_directory(spare, error);
        if (!error) fs::rename(top, spare / folderName, error);
        if (error) {
            fs::remove(spare);
            break;
        }
        fs::rename(spare, top);
    }
    return made;
}

void removeDeepChain(const fs::path& parent, const std::string& folderName) {
    const fs::path top = parent / folderName;
    const fs::path spare = parent / "n";
    while (fs::exists(top)) {
        fs::remove(top / "bottom.pdf");
        if (fs::exists(top / folderName)) {
            fs::rename(top / folderName, spare);
            fs::remove(top);
            fs::rename(spare, top);
        } else {
            fs::remove(top);
        }
    }
}

}  // namespace parvelo::testsupport
