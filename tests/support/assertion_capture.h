#pragma once

#include <string>
#include <vector>

// Records every assertion report while alive (each failed assertion is reported, not only the first of the run).
class AssertionCapture {
public:
    AssertionCapture();
    ~AssertionCapture();
    AssertionCapture(const AssertionCapture&) = delete;
    AssertionCapture& operator=(const AssertionCapture&) = delete;

    const std::vector<std::string>& expressions() const { return mExpressions; }
    bool empty() const { return mExpressions.empty(); }
    bool contains(const std::string& expression) const;
    void clear() { mExpressions.clear(); }

private:
    static void _hook(const char* file, int line, const char* expression, const char* stack);
    std::vector<std::string> mExpressions;
};
