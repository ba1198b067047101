#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// Stand-in for the system's local notifications: scheduled on the wall clock of the engine (driven in tests),
// kept in a file so that they outlive the process, delivered when due.
class LocalNotificationCenter {
public:
    struct Notification {
        int64_t fireSeconds = 0;  // seconds since 1970
        int32_t tag = 0;
        bool sound = false;
        std::string body;
        std::string action;
    };

    // The notifications kept in the file (read now; a missing or unreadable file holds none).
    explicit LocalNotificationCenter(std::string file);

    // Whether the user allows notifications at all.
    bool isAllowed() const { return mAllowed; }
    void setAllowed(bool allowed) { mAllowed = allowed; }

    void schedule(const Notification& notification);
    // Cancels every notification with the tag.
    void cancel(int32_t tag);
    void cancelAll();
    const std::vector<Notification>& scheduled() const { return mScheduled; }

    // Takes the notifications whose time has come, earliest first, and hands each to deliver.
    void deliverDue(const std::function<void(const Notification&)>& deliver);

private:
    void save() const;

    std::string mFile;
    bool mAllowed = true;
    std::vector<Notification> mScheduled;
};
