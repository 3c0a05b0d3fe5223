/*
 * Supplies the fixture and helpers that the fault tests share. SetUp readies each test's tree with
 * the real archiver, connection settings taken from the shared test database, and the preview
 * template. Run and Start both give the installer the same four arguments with the database's ODBC
 * environment; Run hands back the run's result, while Start returns the program while it is still
 * running. CatalogueRows and TreeSnapshot then look at what a run left behind, in the database and
 * in the tree.
 */
#include "fault_run.h"

namespace fault_testing {

namespace fs = std::filesystem;
using namespace testing_support;

// The length 13 is passed explicitly because the literal holds zero bytes, and a conversion from a
// plain char pointer would stop at the first one.
std::string TemplatePicture() {
    return std::string("GIF89a\x01\x00\x01\x00\x80\x00\x00", 13) + "Vorschau";
}

std::string ArchiverLines(const std::string& name, int layout) {
    return "Aufruf Zip-Programm:\r\n    " + ExpectedArchiveCommand(name, layout) + "\r\n";
}

std::map<std::string, std::string> TreeSnapshot(const ProductTree& tree) {
    std::map<std::string, std::string> snapshot;
    for (const auto& entry : fs::recursive_directory_iterator(tree.Base())) {
        // Every run writes to the log and its backup, so if they were included, two snapshots
        // would always differ.
        if (entry.path() == tree.LogFile() || entry.path() == tree.LogBackup()) continue;
        const std::string relative = entry.path().lexically_relative(tree.Base()).string();
        // symlink_status classifies the link itself rather than its target. A pipe is only named
        // and never read, since reading it would block.
        const fs::file_status status = entry.symlink_status();
        if (fs::is_symlink(status))
            snapshot[relative] = "<link to " + fs::read_symlink(entry.path()).string() + ">";
        else if (fs::is_directory(status))
            snapshot[relative] = "<folder>";
        else if (fs::is_fifo(status))
            snapshot[relative] = "<pipe>";
        else
            snapshot[relative] = ReadBytes(entry.path());
    }
    return snapshot;
}

void FaultRun::SetUp() {
    tree.InstallRealArchiver();
    WriteConnectionSettings(tree.SettingsFile(), db.Settings());
    WriteBytes(tree.Presentations() / "_Eigene.gif", TemplatePicture());
}

BinaryRun FaultRun::Run(const std::string& name, const std::string& client, bool verbose) const {
    std::vector<std::string> args{"operator", name, kLicence, client};
    if (verbose) args.push_back("/D");
    return tree.Run(args, db.OdbcEnvironment());
}

std::unique_ptr<testing_support::StartedProgram> FaultRun::Start(const std::string& name,
                                                                 const std::string& client) const {
    testing_support::StartOptions options;
    options.extraEnvironment = db.OdbcEnvironment();
    return testing_support::StartInstaller(tree, {"operator", name, kLicence, client}, options);
}

int FaultRun::CatalogueRows(const std::string& name, const std::string& client) const {
    return std::stoi(
        db.Query("SELECT count(*) FROM Ovsystem.O2006TrmDatei WHERE TrdNam = " + SqlLiteral(name) +
                 " AND TrdLiz = " + SqlLiteral(kLicence) + " AND TrdMnd = " + SqlLiteral(client)));
}

}  // namespace fault_testing
