#pragma once

#include <cstdlib>
#include <string>
#include <utility>

// A change to the lab's client namespace, made by a command and undone by another when the
// scope ends.
class LabChange
{
public:
    LabChange(const std::string &make, std::string undo) : undo_(std::move(undo))
    {
        made_ = std::system(make.c_str()) == 0;
    }
    ~LabChange()
    {
        if (made_)
            std::system(undo_.c_str());
    }
    LabChange(const LabChange &) = delete;
    LabChange &operator=(const LabChange &) = delete;
    bool made() const { return made_; }

private:
    std::string undo_;
    bool made_ = false;
};
