#pragma once

// Texts of slidepub-export. Every failure is one line on standard error,
// beginning with the program's name; %s and %d are filled in.

// The usage text: the options' lines come from the option table (main.cpp).
inline constexpr char kProgram[] = "slidepub-export";
inline constexpr char kUsageOperands[] = "PRESENTATION [NAME]";
inline constexpr char kUsageHelpLine[] = "       slidepub-export --help\n";
inline constexpr char kUsageDescription[] =
    "Writes PRESENTATION (.pptx, .ppt, .odp, .fodp - whatever LibreOffice Impress\n"
    "opens - or PDF) as a web export of the 2003 layout under NAME (default: the\n"
    "file's name without its extension) into the transfer folder, as SlidePub_ODBC\n"
    "sees it from the current directory, or into DIR.\n";

// Exit statuses, as the manual page lists them.
inline constexpr int kExitWritten = 0;
inline constexpr int kExitUsage = 2;
inline constexpr int kExitUnreadable = 3;
inline constexpr int kExitNoLibreOffice = 4;
inline constexpr int kExitLibreOfficeFailed = 5;
inline constexpr int kExitWaiting = 6;  // an export of the name, or one it clashes with, waits
inline constexpr int kExitNoFolder = 7;
inline constexpr int kExitWriteFailed = 8;

inline constexpr char kUnknownOption[] = "slidepub-export: unknown option '%s'\n";
inline constexpr char kMissingValue[] = "slidepub-export: %s needs a value\n";
inline constexpr char kBadNumber[] = "slidepub-export: %s must be a whole number from %d to %d\n";
inline constexpr char kBadPictureFormat[] =
    "slidepub-export: --picture-format must be auto, webp or png, not '%s'\n";
inline constexpr char kNoPresentation[] = "slidepub-export: no PRESENTATION given\n";
inline constexpr char kTooManyArguments[] = "slidepub-export: more than PRESENTATION and NAME\n";
inline constexpr char kBadName[] =
    "slidepub-export: the installer does not accept the name '%s' (1 to 200 bytes, no '-' at "
    "its start, none of \\ / : * ? \" < > | and no control characters, not . or ..)\n";

// Warnings on standard error of a name the installer accepts but that may
// break on its way; the export is written all the same.
inline constexpr char kNameUrlSpecials[] =
    "slidepub-export: warning: the name '%s' holds '#' or '%%', which a URL must write as %%23 "
    "and %%25: start.html does, a kiosk's URL that writes the name as it stands opens nothing\n";
inline constexpr char kNameNotUtf8[] =
    "slidepub-export: warning: the name '%s' is not UTF-8: a catalogue data source with a UTF-8 "
    "client encoding refuses it when the installer registers it, after packing\n";
inline constexpr char kNameBeyondWindows1252[] =
    "slidepub-export: warning: the name '%s' holds a letter that Windows-1252 has not: the "
    "installer refuses it (exit 97) where the catalogue's data source reads Windows-1252 or "
    "Latin-1, and takes it where it reads UTF-8\n";
inline constexpr char kNameBeyondLatin1[] =
    "slidepub-export: warning: the name '%s' holds a letter that Latin-1 has not (such as the "
    "euro sign): the installer refuses it (exit 97) where the catalogue's data source reads "
    "Latin-1\n";

// Warnings of a deck's links to outside it, which LibreOffice is kept from
// fetching.
inline constexpr char kLinkLeftOut[] =
    "slidepub-export: warning: slide %d: linked %s %s left out\n";
inline constexpr char kLinkOfLayoutLeftOut[] =
    "slidepub-export: warning: linked %s %s of a master, layout or style left out\n";

// Why a shape's effect plays otherwise than the deck sets it, or not at all
// (the deck's DeckBuild::Simplified and DeckSlide::BuildsLeftOut).
inline constexpr char kBuildOwnKind[] = "an effect the player does not know, played as a fade";
inline constexpr char kBuildVariant[] = "a variant of its effect, played in the plain form";
inline constexpr char kBuildMotionPath[] = "a motion path";
inline constexpr char kBuildSound[] = "a sound, left out";
inline constexpr char kBuildByWordOrLetter[] = "text by word or letter, played all at once";
inline constexpr char kBuildPartOfShape[] =
    "a part of its shape (its background or text alone, characters, a chart's parts), played "
    "on the whole shape";
inline constexpr char kBuildRepeatsEndlessly[] = "repeats until the next click, played once";
inline constexpr char kBuildMediaCommand[] =
    "a video's or sound's command, which the player's own video handling replaces";
inline constexpr char kBuildFooter[] =
    "a footer, date or slide number, which stays in the slide's picture";
inline constexpr char kBuildTargetMissing[] = "its shape or paragraphs are not on the slide";
inline constexpr char kBuildInteractive[] = "an effect triggered by a click on a shape";
inline constexpr char kBuildsBeyondBounds[] =
    "more effects than a slide may have; the slide shows its final state";

inline constexpr char kNoFolder[] =
    "slidepub-export: no transfer folder %s (start it in the installer's working directory, "
    "or give --into)\n";
inline constexpr char kCannotRead[] = "slidepub-export: cannot read %s\n";
inline constexpr char kExportWaiting[] =
    "slidepub-export: an export named '%s' is already waiting in %s (%s); nothing written\n";
// The installer packs "<name>_*.*" beside the main page: two waiting exports
// of which one's name begins with the other's and "_" would be packed as one.
inline constexpr char kExportTakesOthers[] =
    "slidepub-export: the name '%s' would take the export '%s' waiting in %s along (its files "
    "%s_*.* include %s); install or remove '%s' first, or choose another name; nothing "
    "written\n";
inline constexpr char kExportTakenByOther[] =
    "slidepub-export: the export '%s' waiting in %s would take this one along (its files %s_*.* "
    "include %s); install or remove '%s' first, or choose another name; nothing written\n";
inline constexpr char kNoLibreOffice[] =
    "slidepub-export: LibreOffice (soffice) is not on PATH; install libreoffice-impress-nogui, "
    "or export the presentation as PDF\n";
inline constexpr char kLibreOfficeRefused[] =
    "slidepub-export: LibreOffice cannot open %s: damaged, password-protected or not a "
    "presentation\n";
inline constexpr char kLibreOfficeTimedOut[] =
    "slidepub-export: LibreOffice did not finish %s within %d seconds and was stopped\n";
inline constexpr char kLibreOfficeFailed[] =
    "slidepub-export: LibreOffice could not be started or ended abnormally on %s\n";
inline constexpr char kLibreOfficeOutOfMemory[] =
    "slidepub-export: LibreOffice needed more than the %llu MiB of memory it may use for %s and "
    "was stopped\n";
inline constexpr char kRenderingTimedOut[] =
    "slidepub-export: the pages of %s were not rendered within %d seconds; the rendering was "
    "stopped\n";
inline constexpr char kRenderingOutOfMemory[] =
    "slidepub-export: rendering the pages of %s needed more than the %llu MiB of memory it may "
    "use and was stopped\n";
inline constexpr char kRenderingFailed[] =
    "slidepub-export: rendering the pages of %s ended abnormally\n";
inline constexpr char kTemporaryFolderFull[] =
    "slidepub-export: cannot write into the temporary folder %s (disk full?)\n";
inline constexpr char kEmptyFile[] = "slidepub-export: %s is empty\n";
inline constexpr char kDeckTruncated[] =
    "slidepub-export: %s is damaged: its zip directory is missing or cut off\n";
inline constexpr char kDeckBadMember[] =
    "slidepub-export: %s is damaged: its member %s fails its CRC check or does not unpack\n";
inline constexpr char kDeckMissingMember[] =
    "slidepub-export: %s is damaged: its member %s, which the deck names, is missing\n";
inline constexpr char kDeckBadPart[] =
    "slidepub-export: %s is damaged: its part %s is not well-formed XML\n";
inline constexpr char kDeckNoXml[] = "slidepub-export: %s is damaged: it is not well-formed XML\n";
inline constexpr char kDeckTooLarge[] =
    "slidepub-export: %s unpacks beyond the exporter's bounds (%llu MiB in all, %llu MiB per XML "
    "part, an XML part %llu times its packed size); refused\n";
inline constexpr char kNoSlides[] = "slidepub-export: %s has no slides; there is nothing to show\n";
inline constexpr char kEverySlideHidden[] =
    "slidepub-export: every slide of %s is hidden; there is nothing to show\n";
inline constexpr char kPageCountDiffers[] =
    "slidepub-export: LibreOffice drew %s as %d pages, but it has %d visible slides\n";
inline constexpr char kPdfUnreadable[] = "slidepub-export: %s is not a readable PDF (damaged?)\n";
// A PDF or an OpenDocument package that needs a password.
inline constexpr char kPasswordProtected[] = "slidepub-export: %s is password-protected\n";
inline constexpr char kPdfEmpty[] = "slidepub-export: %s has no pages\n";
inline constexpr char kNoWorkFolder[] = "slidepub-export: cannot make a temporary folder in %s\n";
// Why the transfer folder takes no export, told before anything is drawn
// where it can be known, and after a write that failed.
inline constexpr char kWriteNoPermission[] =
    "slidepub-export: cannot write into %s: user %s may not make files there (a group joined "
    "since the last login counts only after logging in again); nothing written\n";
inline constexpr char kWriteReadOnly[] =
    "slidepub-export: cannot write into %s: its disk is mounted read-only; nothing written\n";
inline constexpr char kWriteDiskFull[] =
    "slidepub-export: cannot write into %s: its disk is full (or the user's quota used up); "
    "nothing written\n";
inline constexpr char kWriteFailed[] =
    "slidepub-export: cannot write the export into %s (disk full or no permission); nothing "
    "written\n";
inline constexpr char kWorkWriteFailed[] =
    "slidepub-export: cannot write the slide pictures into %s (disk full?)\n";
// A stop signal (Ctrl+C, SIGTERM, a hang-up) before the export was in place.
inline constexpr char kStopped[] = "slidepub-export: stopped by %s; nothing was written\n";
inline constexpr char kWaitingForLock[] =
    "slidepub-export: waiting for another run in the transfer folder\n";

// The one line of a successful run, on standard output.
inline constexpr char kWritten[] = "slidepub-export: %s: %d %s%s, written to %s\n";
inline constexpr char kEndlessNote[] = ", endless";

// The deck's videos and sound. The success line notes the sound left out;
// each video in the export has a line of its own on standard output after
// it; each video left out a warning on standard error before it.
inline constexpr char kSoundLeftOutOne[] = ", sound left out on slide %s";
inline constexpr char kSoundLeftOutMany[] = ", sound left out on slides %s";
inline constexpr char kVideoCopied[] =
    "slidepub-export: slide %d: video %s copied as %s (%s, %s)%s\n";
inline constexpr char kVideoRewrapped[] =
    "slidepub-export: slide %d: video %s rewrapped as %s in %s (%s to %s, streams unchanged, "
    "%s)%s\n";
inline constexpr char kVideoConverted[] =
    "slidepub-export: slide %d: video %s converted to %s in %s (%s to %s, %s)%s\n";
inline constexpr char kVideoReused[] =
    "slidepub-export: slide %d: video %s as on slide %d, %s (%s)%s\n";
inline constexpr char kVideoSetsSlideTime[] = "; the slide stays as long as the video";
inline constexpr char kVideoLinked[] =
    "slidepub-export: warning: slide %d: the video %s is linked, not embedded, and is not "
    "fetched; the slide shows its picture\n";
inline constexpr char kVideoNoFfmpeg[] =
    "slidepub-export: warning: slide %d: the video %s is left out: ffprobe and ffmpeg are not on "
    "PATH (install ffmpeg); the slide shows its picture\n";
inline constexpr char kVideoUnreadable[] =
    "slidepub-export: warning: slide %d: the video %s is left out: ffprobe finds no video it "
    "knows in it; the slide shows its picture\n";
inline constexpr char kVideoPlaylist[] =
    "slidepub-export: warning: slide %d: the video %s is left out: it is a playlist, and the "
    "files it names are never read; the slide shows its picture\n";
inline constexpr char kVideoOtherFormat[] =
    "slidepub-export: warning: slide %d: the video %s is left out: it holds %s, not the "
    "container its name says; the slide shows its picture\n";
inline constexpr char kVideoProbeTimedOut[] =
    "slidepub-export: warning: slide %d: the video %s is left out: ffprobe did not read it within "
    "%d seconds and was stopped; the slide shows its picture\n";
inline constexpr char kVideoConversionFailed[] =
    "slidepub-export: warning: slide %d: the video %s (%s) is left out: ffmpeg could not convert "
    "it; the slide shows its picture\n";
inline constexpr char kVideoConversionTimedOut[] =
    "slidepub-export: warning: slide %d: the video %s (%s) is left out: ffmpeg did not convert it "
    "within %d seconds and was stopped (--time-limit); the slide shows its picture\n";
inline constexpr char kVideoTooLarge[] =
    "slidepub-export: warning: slide %d: the video %s (%s) is left out: converted it grows beyond "
    "%llu MiB; the slide shows its picture\n";
inline constexpr char kMediaWriteFailed[] =
    "slidepub-export: cannot write the videos into %s (disk full?)\n";
// After the slides' count: the slides whose pages were drawn smaller than
// asked, and the deck's fonts that were drawn in others.
inline constexpr char kScaledNote[] =
    ", %s %s scaled down (a picture is at most %d times as tall as the width asked, and %lld "
    "megapixels)";
inline constexpr char kFontsNote[] = ", fonts substituted: %s";
// What the reading passed over: parts that no shown slide uses, whatever
// their state, in the success line; a shown slide's missing stored pictures
// of objects, which LibreOffice drew anew, in a warning each. The same
// without the program's name is kept in the export for slidepub-check.
inline constexpr char kSkippedNote[] = ", passed over what no shown slide uses: %s";
inline constexpr char kSkippedLine[] = "passed over what no shown slide uses: %s";
inline constexpr char kPreviewMissing[] =
    "slidepub-export: warning: slide %d: the stored picture %s of an object is missing; "
    "LibreOffice drew the object anew\n";
inline constexpr char kPreviewMissingLine[] =
    "slide %d: the stored picture %s of an object is missing; LibreOffice drew the object anew";
inline constexpr char kAndMore[] = " and %d more";
// The effects of builds that play otherwise than the deck sets them, or not
// at all: on the success line, counted per slide; for slidepub-check, one
// line per slide with the reasons.
inline constexpr char kSimplifiedNote[] = ", effects simplified: %s";
inline constexpr char kSimplifiedOnSlide[] = "%d on slide %d";
inline constexpr char kSimplifiedLine[] = "slide %d: %d %s simplified: %s";
inline constexpr char kBuildsInFinalState[] =
    "the slide's layers could not be drawn; it shows its final state";
