// A chain of folders deeper than any path limit, for the walk's tests and
// benches.
#pragma once

#include <filesystem>
#include <string>

namespace parvelo::testsupport {

// Where each level's sibling folder comes in that level's listing, against
// the chain's next folder.
enum class SiblingPlace { none, listedBefore, listedAfter };

// Folders beside the chain: unless place is none, every level above the
// bottom holds a folder "s<number>" where place says, and every pdfEvery-th
// of them, counted up from the bottom, holds the chain's PDF as sibling.pdf.
struct ChainSiblings {
    SiblingPlace place = SiblingPlace::none;
    int pdfEvery = 1;
};

// Builds a chain of depth folders named folderName below parent, with pdf written
// as bottom.pdf at its bottom, and siblings beside it. Levels are added at the
// top by renaming, so no call ever sees a long path; on a platform with a path
// limit the deep end is unreachable by path, but it exists. Gives the depth
// made, which is less than depth when the file system refused a level or a
// listing order.
int makeDeepChain(const std::filesystem::path& parent, int depth, const std::string& pdf,
                  const std::string& folderName = "a", ChainSiblings siblings = {});

// Removes the chain the same way, one level at a time from the top.
void removeDeepChain(const std::filesystem::path& parent, const std::string& folderName = "a");

}  // namespace parvelo::testsupport
