/*
 * Keeps the scheduled notifications in memory and mirrors them to a text file. The constructor
 * reads the file once; afterwards each change edits mScheduled and rewrites the whole file through
 * save. deliverDue takes out what is due, saves, and only then calls back.
 */
#include "frameworks/UIKit/LocalNotificationCenter.h"

#include <algorithm>
#include <charconv>
#include <fstream>
#include <sstream>

#include "frameworks/Foundation/FrameworkHost.h"

namespace {

// One notification per line, fields separated by tabs; tabs and line breaks inside texts become spaces.
std::string field(const std::string& text) {
    std::string out = text;
    std::replace_if(out.begin(), out.end(), [](char c) { return c == '\t' || c == '\n' || c == '\r'; }, ' ');
    return out;
}

template <typename T>
bool readNumber(const std::string& text, T& value) {
    // The whole text must be a number: "12x" stops at the x and is refused, as is an empty text.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size();
}

}  // namespace

LocalNotificationCenter::LocalNotificationCenter(std::string file) : mFile(std::move(file)) {
    std::ifstream in(mFile);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        Notification n;
        std::string fire, tag, sound;
        // An empty body still reads, because save writes a tab after it; a line that ends sooner
        // is skipped.
        if (!std::getline(fields, fire, '\t') || !std::getline(fields, tag, '\t') || !std::getline(fields, sound, '\t') ||
            !std::getline(fields, n.body, '\t')) {
            continue;
        }
        // Not checked: with an empty action nothing follows the last tab, the read fails and the
        // action stays empty.
        std::getline(fields, n.action, '\t');
        if (!readNumber(fire, n.fireSeconds) || !readNumber(tag, n.tag)) {
            FW_LOG_WARNING("Skipped an unreadable local notification in '%s'\n", mFile.c_str());
            continue;
        }
        n.sound = sound == "1";
        mScheduled.push_back(n);
    }
}

void LocalNotificationCenter::schedule(const Notification& notification) {
    mScheduled.push_back(notification);
    save();
}

void LocalNotificationCenter::cancel(int32_t tag) {
    std::erase_if(mScheduled, [tag](const Notification& n) { return n.tag == tag; });
    save();
}

void LocalNotificationCenter::cancelAll() {
    mScheduled.clear();
    save();
}

void LocalNotificationCenter::deliverDue(const std::function<void(const Notification&)>& deliver) {
    // Read once, so that the same notifications are collected and erased; with a second reading,
    // one falling due in between would be erased undelivered.
    const int64_t now = framework_host::getSecondsSince1970();
    std::vector<Notification> due;
    for (const Notification& n : mScheduled) {
        if (n.fireSeconds <= now) due.push_back(n);
    }
    if (due.empty()) return;
    // Erased and saved before delivery, so that deliver may schedule or cancel without disturbing
    // the loop below.
    std::erase_if(mScheduled, [now](const Notification& n) { return n.fireSeconds <= now; });
    save();
    // Stable, so that notifications due in the same second keep the order they were scheduled in.
    std::stable_sort(due.begin(), due.end(),
                     [](const Notification& a, const Notification& b) { return a.fireSeconds < b.fireSeconds; });
    for (const Notification& n : due) deliver(n);
}

void LocalNotificationCenter::save() const {
    std::ofstream out(mFile, std::ios::trunc);
    for (const Notification& n : mScheduled) {
        out << n.fireSeconds << '\t' << n.tag << '\t' << (n.sound ? 1 : 0) << '\t' << field(n.body) << '\t'
            << field(n.action) << '\n';
    }
    if (!out) FW_LOG_ERROR("Fail to keep local notifications in '%s'!\n", mFile.c_str());
}
