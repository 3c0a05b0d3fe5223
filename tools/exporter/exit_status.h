#pragma once

#include <cstdio>

#include "exporter/deck/deck_package.h"
#include "exporter/render/libreoffice.h"
#include "exporter/render/render_child.h"
#include "text/shown_text.h"

// The stages' typed outcomes turned into slidepub-export's exit statuses, in
// one place: each failure is one line on standard error, and the status it
// returns (0 for an outcome that lets the run go on).

// Where the run's failures are told: the operator's file as the operator
// named it, the temporary folder the work folder lies in, and the time
// limit given.
struct FailureContext {
    const char* Presentation = "";
    const char* TemporaryFolder = "";
    int TimeLimitSeconds = 0;
};

// Writes the failure's line (a format of export_messages.h filled with the
// values) on standard error and returns `status`. A name in it (a file's,
// the export's, an argument) is shown by the one rule, so that it stays on
// its line.
template <typename... Values>
int Fail(int status, const char* format, Values... values) {
    PrintShown(stderr, format, values...);
    return status;
}

// A LibreOffice conversion; `workFolder` is asked whether its disk took no
// more, which a refusal or a crash of LibreOffice may hide.
int ConversionStatus(ConversionOutcome outcome, const FailureContext& context,
                     const char* workFolder);

// A deck that cannot be shown as it is.
int DeckProblemStatus(const PackageProblem& problem, const FailureContext& context);

// The rendering of the pages; `pdf` when the operator's file is a PDF
// (rather than LibreOffice's PDF of a deck).
int RenderingStatus(RenderOutcome outcome, bool pdf, const FailureContext& context);
