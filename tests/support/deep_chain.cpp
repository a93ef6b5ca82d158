#include "tests/support/deep_chain.h"

#include <system_error>
#include <vector>

#include "tests/support/pdf_writer.h"

namespace parvelo::testsupport {

namespace fs = std::filesystem;

namespace {

// The name every level passes through while it is rearranged; never a chain folder's.
const char* const kSpareName = "n";

std::string siblingName(int number) { return std::string("s").append(std::to_string(number)); }

bool siblingListedFirst(const fs::path& level, const std::string& folderName) {
    return fs::directory_iterator(level)->path().filename() != folderName;
}

// Adds the sibling, with pdf unless that is empty, to level, whose only
// entry so far is the chain's next folder. Some file systems list by
// creation order, others by a hash of the name, so the sibling's name and
// the chain folder's entry are renewed in turn until the listing has them in
// the order asked for. number carries the name that worked to the next
// level; false when no order held.
bool addSibling(const fs::path& level, const std::string& folderName, const std::string& pdf, bool listedFirst,
                int& number) {
    fs::path sibling = level / siblingName(number);
    fs::create_directory(sibling);
    if (!pdf.empty()) writeBytes(sibling / "sibling.pdf", pdf);
    for (int attempt = 0; attempt < 64; ++attempt) {
        if (siblingListedFirst(level, folderName) == listedFirst) return true;
        if (attempt % 2 == 0) {
            const fs::path renamed = level / siblingName(++number);
            fs::rename(sibling, renamed);
            sibling = renamed;
        } else {
            fs::rename(level / folderName, level / kSpareName);
            fs::rename(level / kSpareName, level / folderName);
        }
    }
    return false;
}

}  // namespace

int makeDeepChain(const fs::path& parent, int depth, const std::string& pdf, const std::string& folderName,
                  ChainSiblings siblings) {
    const fs::path top = parent / folderName;
    const fs::path spare = parent / kSpareName;
    fs::create_directory(top);
    writeBytes(top / "bottom.pdf", pdf);
    int siblingNumber = 0;
    int made = 1;
    for (; made < depth; ++made) {
        std::error_code error;
        fs::create_directory(spare, error);
        if (!error) fs::rename(top, spare / folderName, error);
        if (error) {
            fs::remove(spare);
            break;
        }
        if (siblings.place != SiblingPlace::none &&
            !addSibling(spare, folderName, made % siblings.pdfEvery == 0 ? pdf : std::string(),
                        siblings.place == SiblingPlace::listedBefore, siblingNumber)) {
            fs::rename(spare / folderName, top);
            fs::remove_all(spare);
            break;
        }
        fs::rename(spare, top);
    }
    return made;
}

void removeDeepChain(const fs::path& parent, const std::string& folderName) {
    const fs::path top = parent / folderName;
    const fs::path spare = parent / kSpareName;
    while (fs::exists(top)) {
        std::vector<fs::path> besideTheChain;
        for (const fs::directory_entry& entry : fs::directory_iterator(top)) {
            if (entry.path().filename() != folderName) besideTheChain.push_back(entry.path());
        }
        for (const fs::path& path : besideTheChain) fs::remove_all(path);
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
