// slidepub-settings: writes and reads the product's settings file on a
// machine without the product's Windows tools. FILE arguments are taken like
// the installer's own paths (a backslash separates folders).

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <random>
#include <span>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "options/option_table.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "settings/settings_cipher.h"
#include "settings/settings_file.h"
#include "settings/settings_layout.h"
#include "settings_edit.h"
#include "settings_tool_messages.h"
#include "text/format_text.h"
#include "text/shown_text.h"

namespace {

// Exit codes of the tool.
constexpr int kExitOk = 0;
constexpr int kExitNoRecord = 1;
constexpr int kExitBadInput = 2;
constexpr int kExitFileError = 3;
constexpr int kExitRecordsInTheWay = 4;

// The longest value whose padded blocks fit the record's value field.
constexpr std::size_t kMaxValueBytes = kMaxHexValueLength / 16 * 8;

namespace fs = std::filesystem;

void PrintLine(std::string_view text) {
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fputc('\n', stdout);
}

int BadHex(std::string_view hex) {
    if (hex.size() % 2 != 0) {
        PrintShown(stderr, kHexOddLength, hex.size());
        return kExitBadInput;
    }
    for (std::size_t i = 0; i < hex.size(); ++i) {
        char c = hex[i];
        if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'))) {
            PrintShown(stderr, kHexBadCharacter, i + 1, static_cast<unsigned char>(c));
            return kExitBadInput;
        }
    }
    return kExitOk;
}

int BadKey(std::string_view key) {
    if (key.empty()) {
        std::fputs(kKeyEmpty, stderr);
        return kExitBadInput;
    }
    if (key.find_first_of(";\r\n") != std::string_view::npos) {
        std::fputs(kKeyBadCharacter, stderr);
        return kExitBadInput;
    }
    if (key.size() > kMaxKeyLength) {
        PrintShown(stderr, kKeyTooLong, kMaxKeyLength);
        return kExitBadInput;
    }
    return kExitOk;
}

int Encrypt(std::string_view value) {
    PrintLine(EncryptSetting(value, kSettingsKey));
    return kExitOk;
}

int Decrypt(std::string_view hex) {
    if (int bad = BadHex(hex)) return bad;
    PrintLine(DecryptSetting(hex, kSettingsKey));
    return kExitOk;
}

int Get(const std::string& file, const std::string& key) {
    FileHandle in = OpenFileToRead(file);
    // Exactly the installer's lookup: empty section, number 0.
    SettingRecord record;
    const bool found = in && FindSettingInFile(in.get(), "", key, 0, record);
    if (!in || (!found && std::ferror(in.get()))) {
        PrintShown(stderr, kCannotRead, file.c_str());
        return kExitFileError;
    }
    if (!found) {
        PrintShown(stderr, kNoRecord, file.c_str(), key.c_str());
        return kExitNoRecord;
    }
    PrintLine(record.Value);
    return kExitOk;
}

// The user a file is handed to with --owner: the one that runs the
// installer, with its own group.
struct FileOwner {
    std::string Name;
    uid_t Uid;
    gid_t Gid;
};

// The old file's owner, group and mode for the new one, or the owner asked
// for with the old mode; a settings file the tool creates is its owner's
// alone, since the key of its values is the same in every copy of the
// product.
bool GiveOwnerAndMode(int descriptor, const struct stat* old, const FileOwner* owner) {
    struct stat now;
    if (fstat(descriptor, &now) != 0) return false;
    const uid_t uid = owner ? owner->Uid : old ? old->st_uid : now.st_uid;
    const gid_t gid = owner ? owner->Gid : old ? old->st_gid : now.st_gid;
    if ((now.st_uid != uid || now.st_gid != gid) && fchown(descriptor, uid, gid) != 0) return false;
    // After the owner: a change of owner clears the set-user and set-group bits.
    return fchmod(descriptor, old ? old->st_mode & 07777 : S_IRUSR | S_IWUSR) == 0;
}

// Writes the edited file beside the target and renames it over the target,
// so an interrupted run leaves the old file or the new one, never a
// half-written file. The new file is its creator's alone from the start and
// takes the old file's owner, group and mode before it takes its place, so
// at no moment can anyone read the settings who could not before.
int ReplaceFile(const std::string& file, const fs::path& target, std::FILE* in,
                const SettingEdit& edit, const struct stat* old, const FileOwner* owner,
                const std::string& key, const std::string& hex) {
    std::random_device random;
    fs::path temporary;
    int descriptor = -1;
    for (int attempt = 0; attempt < 10 && descriptor < 0; ++attempt) {
        temporary = target;
        temporary += ".new-" + std::to_string(random());
        descriptor = open(temporary.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    }
    if (descriptor < 0) {
        PrintShown(stderr, kCannotWrite, file.c_str());
        return kExitFileError;
    }
    FileHandle out(fdopen(descriptor, "w+b"));
    if (!out) close(descriptor);
    // Whatever goes wrong from here on leaves the old file as it was.
    auto discard = [&](int status) {
        out.reset();
        std::error_code ignored;
        fs::remove(temporary, ignored);
        return status;
    };
    if (!out) {
        PrintShown(stderr, kCannotWrite, file.c_str());
        return discard(kExitFileError);
    }
    if (!WriteSettingEdit(in, edit, out.get()) || std::fflush(out.get()) != 0) {
        PrintShown(stderr, std::ferror(out.get()) ? kCannotWrite : kCannotRead, file.c_str());
        return discard(kExitFileError);
    }
    // What the installer will read, checked with its own reader.
    if (!InstallerReadsSetting(out.get(), key, hex)) {
        PrintShown(stderr, kNotReadBack, key.c_str(), file.c_str());
        return discard(kExitRecordsInTheWay);
    }
    if (!GiveOwnerAndMode(descriptor, old, owner)) {
        if (owner) {
            PrintShown(stderr, kCannotGiveToUser, owner->Name.c_str(),
                       static_cast<unsigned>(owner->Uid), static_cast<unsigned>(owner->Gid),
                       file.c_str());
        } else if (old) {
            PrintShown(stderr, kCannotKeepOwner, static_cast<unsigned>(old->st_uid),
                       static_cast<unsigned>(old->st_gid),
                       static_cast<unsigned>(old->st_mode & 07777), file.c_str(), file.c_str());
        } else {
            PrintShown(stderr, kCannotWrite, file.c_str());
        }
        return discard(kExitFileError);
    }
    const bool closed = std::fclose(out.release()) == 0;
    std::error_code error;
    if (closed) fs::rename(temporary, target, error);
    if (!closed || error) {
        PrintShown(stderr, kCannotWrite, file.c_str());
        return discard(kExitFileError);
    }
    return kExitOk;
}

int Set(const std::string& file, const std::string& key, const std::string& value,
        const FileOwner* owner) {
    if (int bad = BadKey(key)) return bad;
    if (value.size() > kMaxValueBytes) {
        PrintShown(stderr, kValueTooLong, kMaxValueBytes, kMaxHexValueLength);
        return kExitBadInput;
    }

    // A link keeps pointing at the file: the new file replaces its target.
    std::error_code error;
    fs::path target = NativePath(file);
    if (fs::is_symlink(target, error)) {
        target = fs::canonical(target, error);
        if (error) {
            PrintShown(stderr, kCannotRead, file.c_str());
            return kExitFileError;
        }
    }
    const bool exists = fs::exists(fs::symlink_status(target, error));
    FileHandle in;
    struct stat old;
    if (exists) {
        // The file behind the link, never a pipe or a device there.
        in = OpenFileToRead(file);
        if (!in || fstat(fileno(in.get()), &old) != 0) {
            PrintShown(stderr, kCannotRead, file.c_str());
            return kExitFileError;
        }
    }

    const std::string hex = EncryptSetting(value, kSettingsKey);
    SettingEdit edit;
    if (!PlanSettingEdit(in.get(), key, hex, edit)) {
        PrintShown(stderr, kCannotRead, file.c_str());
        return kExitFileError;
    }
    switch (edit.Outcome) {
        case SetSettingOutcome::Replaced:
        case SetSettingOutcome::Appended:
            break;
        case SetSettingOutcome::Shadowed:
            PrintShown(stderr, kShadowed, edit.Line, file.c_str(), key.c_str(), file.c_str());
            return kExitRecordsInTheWay;
        case SetSettingOutcome::NoLineEnd:
            PrintShown(stderr, kNoLineEnd, file.c_str(), edit.Line, file.c_str());
            return kExitRecordsInTheWay;
        case SetSettingOutcome::EntryTooLong:
            PrintShown(stderr, kEntryTooLong, key.c_str(), kEntryReadLimit - 1, file.c_str());
            return kExitBadInput;
        case SetSettingOutcome::OtherValueChanged:
            PrintShown(stderr, kOtherValueChanged, edit.OtherKey.c_str(), file.c_str());
            return kExitRecordsInTheWay;
        case SetSettingOutcome::NotReadBack:
            PrintShown(stderr, kNotReadBack, key.c_str(), file.c_str());
            return kExitRecordsInTheWay;
    }
    return ReplaceFile(file, target, in.get(), edit, exists ? &old : nullptr, owner, key, hex);
}

// The tool's commands, each with its operands and its options; the
// parser and the usage text both come from this table.
struct Command {
    std::string_view Name;
    std::string_view Operands;  // as the usage line names them
    std::span<const OptionSpec> Options;
};

int Run(const std::vector<std::string>& args) {
    std::string ownerName;
    const OptionSpec setOptions[] = {
        {.Name = "--owner",
         .ValueName = "USER",
         .Help = "hands the file to USER (and USER's group), the user that runs\n"
                 "the installer; a new file is readable by its owner alone",
         .Text = &ownerName},
    };
    const Command commands[] = {{"encrypt", "VALUE", {}},
                                {"decrypt", "HEX", {}},
                                {"get", "FILE KEY", {}},
                                {"set", "FILE KEY VALUE", setOptions}};
    std::string usage;
    for (const Command& command : commands) {
        std::string words(command.Name);
        if (!command.Options.empty()) words += " " + OptionsSynopsis(command.Options);
        words += " " + std::string(command.Operands);
        const std::string line = UsageLine(kProgram, words);
        usage +=
            usage.empty() ? line : kUsageIndent + line.substr(std::string_view("usage:").size());
    }
    usage += kUsageDescription;
    for (const Command& command : commands)
        if (!command.Options.empty())
            usage += FormatText(kUsageOptionsOf, std::string(command.Name).c_str()) +
                     OptionsHelp(command.Options);

    if (args.empty()) {
        std::fputs(usage.c_str(), stderr);
        return kExitBadInput;
    }
    const std::string& name = args[0];
    if (name == "help" || name == "--help" || name == "-h") {
        std::fputs(usage.c_str(), stdout);
        return kExitOk;
    }
    const Command* command = nullptr;
    for (const Command& candidate : commands)
        if (candidate.Name == name) command = &candidate;
    if (!command) {
        PrintShown(stderr, kUnknownCommand, name.c_str());
        std::fputs(usage.c_str(), stderr);
        return kExitBadInput;
    }
    // A value may begin with "-": only the command's own options, before
    // its operands, are read as options.
    std::vector<std::string> operands(args.begin() + 1, args.end());
    if (!command->Options.empty()) {
        const ParsedArguments parsed =
            ParseOptions(operands, command->Options, OperandRule::OptionsFirst);
        if (parsed.Help) {
            std::fputs(usage.c_str(), stdout);
            return kExitOk;
        }
        operands = parsed.Error == OptionError::None ? parsed.Operands : operands;
    }
    const std::size_t wanted = static_cast<std::size_t>(
        std::count(command->Operands.begin(), command->Operands.end(), ' ') + 1);
    if (operands.size() != wanted) {
        PrintShown(stderr, kWrongArgumentCount, name.c_str());
        std::fputs(usage.c_str(), stderr);
        return kExitBadInput;
    }
    if (name == "encrypt") return Encrypt(operands[0]);
    if (name == "decrypt") return Decrypt(operands[0]);
    if (name == "get") return Get(operands[0], operands[1]);
    std::optional<FileOwner> owner;
    if (!ownerName.empty()) {
        const passwd* entry = getpwnam(ownerName.c_str());
        if (entry == nullptr) {
            PrintShown(stderr, kNoSuchUser, ownerName.c_str());
            return kExitBadInput;
        }
        owner = FileOwner{ownerName, entry->pw_uid, entry->pw_gid};
    }
    return Set(operands[0], operands[1], operands[2], owner ? &*owner : nullptr);
}

}  // namespace

int main(int argc, char* argv[]) {
    int status = Run(std::vector<std::string>(argv + 1, argv + argc));
    std::fflush(stdout);
    return status;
}
