#include "driver/tree_owner.h"

#include <utility>

#include "export/product_folders.h"
#include "platform/file_owner.h"

std::optional<ForeignTreeOwner> FindForeignTreeOwner() {
    if (!RunsAsRoot()) return std::nullopt;
    const std::string_view places[] = {
        ".", kTransferFolder, kPresentationsFolder, kLogFolder, kSettingsFilePath, "..\\..\\",
    };
    for (const std::string_view place : places) {
        std::string owner = OwnerOtherThanRoot(place);
        if (!owner.empty()) return ForeignTreeOwner{place, std::move(owner)};
    }
    return std::nullopt;
}
