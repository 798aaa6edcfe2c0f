#include "model/names_file_reporter.h"

#include <utility>

#include "support/text.h"

namespace tarnwick {

NamesFileReporter::NamesFileReporter(DesktopNamesModel& model, Tell tell)
    : file_(model.store().file()), tell_(std::move(tell)) {
    // The store never writes a file it could not read: every rename of the run fails for this
    // one cause, told here once.
    if (model.store().loadError()) {
        tell_(unreadableSentence(file_, model.store().loadReason()));
        return;
    }
    saves_ = model.namesSaved.subscribe([this](const DesktopNamesModel::NamesSave& save) { heard(save); });
}

std::string NamesFileReporter::unreadableSentence(const std::filesystem::path& file, const std::string& reason) {
    // The window says only that the names could not be read; a log line is read apart from any
    // window, so it names the file and why.
    // The reason quotes the file's own keys and text: shown with their control characters escaped.
    return "Saved names could not be read from \u201C" + file.string() + "\u201D" +
           (reason.empty() ? "" : ": " + text::withControlsEscaped(reason)) +
           ". Your saved file has been left unchanged.";
}

std::string NamesFileReporter::savedAgainSentence(const std::filesystem::path& file) {
    return "The names file \u201C" + file.string() + "\u201D is saved again.";
}

std::string NamesFileReporter::unsavedSentence(const std::filesystem::path& file,
                                               const DesktopNamesModel::UnsavedName& unsaved) {
    // A name the file could not hold for its text is quoted as text, each ill-formed piece U+FFFD.
    // The name, the desktop's title and the reason (which may quote the file) are shown with their
    // control characters escaped.
    return "The name \u201C" + text::withControlsEscaped(text::replacingIllFormed(unsaved.name)) + "\u201D of \u201C" +
           text::withControlsEscaped(unsaved.desktop) + "\u201D was not " +
           (unsaved.removal ? "removed from" : "saved in") + " the names file \u201C" + file.string() + "\u201D. " +
           text::withControlsEscaped(unsaved.reason);
}

void NamesFileReporter::tellUnsaved(const std::vector<DesktopNamesModel::UnsavedName>& unsaved) {
    for (const auto& name : unsaved) tell_(unsavedSentence(file_, name));
}

void NamesFileReporter::heard(const DesktopNamesModel::NamesSave& save) {
    if (!save.written) {
        if (save.message == told_) return;
        tell_(*save.message);
        told_ = save.message;
        return;
    }
    // Written where it should not have been: told each time, as where things are differs each
    // time; and said as saved, so no "saved again" follows.
    if (save.message)
        tell_(*save.message);
    else if (told_)
        tell_(savedAgainSentence(file_));
    told_.reset();
}

}  // namespace tarnwick
