#pragma once

#include <exception>
#include <filesystem>
#include <map>
#include <string>

namespace tarnwick {

// The names the user gave desktops, keyed by desktop UUID (upper case), kept in a JSON file.
// A file that exists but could not be read is never overwritten (an object with a key given
// twice included, since a save would keep only one): the load error stays for the store's
// lifetime and every write is refused with it (where something that is no file is at the path,
// with the writer's sentence that says what is there). A symbolic link that leads to nothing
// is no saved file, as a missing file: the first save makes the file it leads to.
class DesktopNameStore {
public:
    using Names = std::map<std::string, std::string>;

    static constexpr int documentVersion = 1;
    // Why a file of another version, or with a key that is no desktop's UUID, is not read.
    static constexpr const char* kUnreadable = "Saved desktop names could not be read.";

    // Loads the file; never throws (problems become loadError()).
    explicit DesktopNameStore(std::filesystem::path fileURL);

    // Desktop UUID to name. A stored name that is blank counts as no name.
    Names names() const;

    const std::filesystem::path& file() const { return fileURL_; }

    // Set when an existing file failed to be read or validated.
    const std::exception_ptr& loadError() const { return loadError_; }
    // Why, with a load error, as the end of a sentence that names the file: "it is a folder, not
    // a regular file", "you may not read it", "its version is 2, and Tarnwick reads only version 1".
    const std::string& loadReason() const { return loadReason_; }

    // Stores the trimmed name for the desktop, or removes it when the name is blank, and saves
    // the file with every change still pending. Throws the load error, DesktopCatalogUnavailable
    // for an id that is not a UUID, or the file system's error; files::WrittenAmiss when the file
    // was written where it should not have been (the names are those the file now holds). A
    // change the disk refused, or that the load error keeps from the file, stays pending; one
    // refused for its own text or id does not, nor changes the file. Each change replaces
    // whatever was asked for its desktop before, also when its own text is refused.
    void set(const std::string& name, const std::string& uuid);

    // What was asked and is not in the file: desktop UUID to the trimmed name, "" for a removal.
    // A later change of the same desktop replaces its own; one that leaves the file's name as it
    // is, or that the file cannot hold, leaves nothing pending.
    const Names& pending() const { return pending_; }
    // The latest names asked that the file cannot hold (text that is not valid UTF-8): desktop
    // UUID to the trimmed name. Never written; kept until a later change of the same desktop, so
    // that the end of the run can say that the name the field shows was not saved.
    const Names& unwritable() const { return unwritable_; }
    // Writes what is pending, where anything is; throws as set() does, and it stays pending.
    void savePending();

private:
    void load();
    [[noreturn]] void refuseForTheLoadError() const;
    // Writes the file's entries with the changes applied; refused by the disk, they stay pending.
    void save(Names changes);
    // The changes that would change what the file holds.
    Names changesToTheFile(const Names& changes) const;

    std::filesystem::path fileURL_;
    // Entries exactly as read from the file (keys upper-cased), blank names included, so that a
    // save leaves the other entries as they were.
    Names entries_;
    Names pending_;
    Names unwritable_;
    std::exception_ptr loadError_;
    std::string loadReason_;
    // What is at the path is no file (a folder, a FIFO, links that loop): a save asks the writer
    // what it would refuse there, while it still is, and writes nothing.
    bool noFileThere_ = false;
};

}  // namespace tarnwick
