#include "exporter/exit_status.h"

#include "exporter/messages/export_messages.h"
#include "exporter/render/work_folder.h"

int ConversionStatus(ConversionOutcome outcome, const FailureContext& context,
                     const char* workFolder) {
    const char* file = context.Presentation;
    switch (outcome) {
        case ConversionOutcome::Converted:
            return 0;
        case ConversionOutcome::NoRoom:
            return Fail(kExitWriteFailed, kTemporaryFolderFull, context.TemporaryFolder);
        case ConversionOutcome::Refused:
        case ConversionOutcome::Failed:
            // What LibreOffice could not write looks like a deck it could not
            // read, or LibreOffice ends on it.
            if (WorkFolderIsFull(workFolder))
                return Fail(kExitWriteFailed, kTemporaryFolderFull, context.TemporaryFolder);
            if (outcome == ConversionOutcome::Failed) break;
            return Fail(kExitUnreadable, kLibreOfficeRefused, file);
        case ConversionOutcome::OutOfMemory:
            return Fail(kExitLibreOfficeFailed, kLibreOfficeOutOfMemory, file,
                        static_cast<unsigned long long>(kOfficeAddressSpaceBytes >> 20));
        case ConversionOutcome::TimedOut:
            return Fail(kExitLibreOfficeFailed, kLibreOfficeTimedOut, file,
                        context.TimeLimitSeconds);
    }
    return Fail(kExitLibreOfficeFailed, kLibreOfficeFailed, file);
}

int DeckProblemStatus(const PackageProblem& problem, const FailureContext& context) {
    const char* file = context.Presentation;
    const char* member = problem.Member.c_str();
    switch (problem.Fault) {
        case PackageFault::None:
        case PackageFault::NotAZip:
            break;
        case PackageFault::Truncated:
            return Fail(kExitUnreadable, kDeckTruncated, file);
        case PackageFault::BadMember:
            return Fail(kExitUnreadable, kDeckBadMember, file, member);
        case PackageFault::MissingMember:
            return Fail(kExitUnreadable, kDeckMissingMember, file, member);
        case PackageFault::BadPart:
            return problem.Member.empty() ? Fail(kExitUnreadable, kDeckNoXml, file)
                                          : Fail(kExitUnreadable, kDeckBadPart, file, member);
        case PackageFault::Protected:
            return Fail(kExitUnreadable, kPasswordProtected, file);
        case PackageFault::TooLarge:
            return Fail(kExitUnreadable, kDeckTooLarge, file,
                        static_cast<unsigned long long>(package_bounds::kMaxUnpackedBytes >> 20),
                        static_cast<unsigned long long>(package_bounds::kMaxXmlPartBytes >> 20),
                        static_cast<unsigned long long>(package_bounds::kMaxXmlPackRatio));
    }
    return 0;
}

int RenderingStatus(RenderOutcome outcome, bool pdf, const FailureContext& context) {
    const char* file = context.Presentation;
    switch (outcome) {
        case RenderOutcome::Rendered:
            return 0;
        case RenderOutcome::Protected:
            return Fail(kExitUnreadable, kPasswordProtected, file);
        case RenderOutcome::Empty:
            return Fail(kExitUnreadable, kPdfEmpty, file);
        case RenderOutcome::WriteFailed:
            return Fail(kExitWriteFailed, kWorkWriteFailed, context.TemporaryFolder);
        case RenderOutcome::Unreadable:
            return Fail(kExitUnreadable, pdf ? kPdfUnreadable : kLibreOfficeRefused, file);
        case RenderOutcome::TimedOut:
            return Fail(kExitLibreOfficeFailed, kRenderingTimedOut, file, context.TimeLimitSeconds);
        case RenderOutcome::OutOfMemory:
            return Fail(kExitLibreOfficeFailed, kRenderingOutOfMemory, file,
                        static_cast<unsigned long long>(kRenderAddressSpaceBytes >> 20));
        case RenderOutcome::Failed:
            break;
    }
    return Fail(kExitLibreOfficeFailed, kRenderingFailed, file);
}
