// The data source and the catalogue, reached with the installer's own
// connection code and statements. Whatever the probes write is rolled back.
#include <string>

#include "catalogue/client_encoding.h"
#include "catalogue/presentation_catalogue.h"
#include "check_messages.h"
#include "driver/db_connect.h"
#include "preflight_checks.h"
#include "text/format_text.h"
#include "text/text_case.h"

namespace {

// The probes' entry. No installation can register it - the installer refuses
// a name with ":" - so it never meets a real one.
constexpr char kProbeName[] = "slidepub-check: probe";
constexpr char kProbeLizenz[] = "00000";
constexpr char kProbeMandant[] = "00000";
constexpr char kProbeFingerprint[] = "00000000000000000000000000000000";

// Every check here needs the connection.
bool SkippedWithoutConnection(CheckReport& report, const CheckState& state, const char* what) {
    if (state.Connected) return false;
    report.Add(Verdict::Skipped, what, state.InWorkDir ? kSkippedNoConnection : kSkippedNoWorkDir);
    return true;
}

}  // namespace

std::string CatalogueDiagnostics(const DiagRecord& record) {
    if (record.SqlState.empty()) return kNoDiagnostics;
    return FormatText(kDiagnostics, record.SqlState.c_str(), static_cast<int>(record.NativeError),
                      record.MessageText.c_str());
}

void CheckConnection(CheckReport& report, CheckState& state) {
    if (!state.InWorkDir) return report.Add(Verdict::Skipped, kWhatConnection, kSkippedNoWorkDir);
    if (!state.SettingsFile)
        return report.Add(Verdict::Skipped, kWhatConnection, kSkippedNoSettingsFile);
    if (!state.UnusableLoginKeys.empty()) {
        std::string keys;
        for (const std::string& key : state.UnusableLoginKeys)
            keys += (keys.empty() ? "" : ", ") + key;
        return report.Add(Verdict::Skipped, kWhatConnection,
                          FormatText(kSkippedSettings, keys.c_str()));
    }
    const SettingsLogin login = ReadSettingsLogin();
    const ConnectionSettings& settings = login.Connection;
    const CatalogueOutcome opened = state.Catalogue.Open(settings);
    if (!opened.Succeeded()) {
        return report.Add(
            Verdict::Failed, kWhatConnection,
            FormatText(kConnectFailed, settings.DataSource.c_str(), settings.User.c_str(),
                       CatalogueDiagnostics(opened.Refusal).c_str()));
    }
    state.Connected = true;
    report.Add(Verdict::Ok, kWhatConnection,
               FormatText(kConnected, settings.DataSource.c_str(), settings.User.c_str()));
}

void CheckClientEncoding(CheckReport& report, CheckState& state) {
    if (SkippedWithoutConnection(report, state, kWhatClientEncoding)) return;
    const ClientEncodingAnswer encoding = ClientEncoding(state.Catalogue);
    const char* name = encoding.Name.c_str();
    if (encoding.Name.empty())
        return report.Add(Verdict::Warning, kWhatClientEncoding, kEncodingUnknown);
    if (!encoding.SingleByteCharset.empty()) {
        const char* set = encoding.SingleByteCharset.c_str();
        return report.Add(Verdict::Ok, kWhatClientEncoding,
                          FormatText(kEncodingConverted, name, set, set));
    }
    std::string lowered = encoding.Name;
    if (LowerCaseText(lowered).find("utf") != std::string::npos)
        return report.Add(Verdict::Ok, kWhatClientEncoding, FormatText(kEncodingUtf8, name));
    report.Add(Verdict::Warning, kWhatClientEncoding, FormatText(kEncodingOther, name));
}

void CheckCatalogueTable(CheckReport& report, CheckState& state) {
    if (SkippedWithoutConnection(report, state, kWhatCatalogueTable)) return;
    const PresenceAnswer presence =
        PresentationExists(state.Catalogue, kProbeName, kProbeLizenz, kProbeMandant);
    // Found or absent: both are answers.
    if (presence.Answer != Presence::Failed) {
        state.TableAnswers = true;
        return report.Add(Verdict::Ok, kWhatCatalogueTable, kTableAnswers);
    }
    report.Add(Verdict::Failed, kWhatCatalogueTable,
               FormatText(kTableRefused, CatalogueDiagnostics(presence.Refusal).c_str()));
}

void CheckRights(CheckReport& report, CheckState& state) {
    if (SkippedWithoutConnection(report, state, kWhatRights)) return;
    if (!state.TableAnswers) return report.Add(Verdict::Skipped, kWhatRights, kSkippedNoTable);
    const ProbeOutcome probe = ProbeRegistration(state.Catalogue, kProbeName, kProbeFingerprint,
                                                 kProbeLizenz, kProbeMandant);
    const std::string diagnostics = CatalogueDiagnostics(probe.Refusal);
    switch (probe.Probe) {
        case RegistrationProbe::Allowed:
            return report.Add(Verdict::Ok, kWhatRights, kRightsGranted);
        case RegistrationProbe::NoTransaction:
            return report.Add(Verdict::Warning, kWhatRights, kRightsNoTransaction);
        // The installer goes on without the delete, as the probe did.
        case RegistrationProbe::DeleteRefused:
            return report.Add(Verdict::Warning, kWhatRights,
                              FormatText(kDeleteRefused, diagnostics.c_str()));
        case RegistrationProbe::InsertRefused:
            return report.Add(Verdict::Failed, kWhatRights,
                              FormatText(kInsertRefused, diagnostics.c_str()));
        case RegistrationProbe::RollbackRefused:
            return report.Add(Verdict::Failed, kWhatRights,
                              FormatText(kRollbackRefused, diagnostics.c_str()));
    }
}
