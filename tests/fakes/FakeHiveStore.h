// Hives in memory, for tests of the registry and of what stores settings in it. Each switch makes
// one kind of failure happen on demand.
#pragma once

#include "platform/HiveStore.h"

#include <map>
#include <string>

class TFakeHiveStore final : public Platform::THiveStore {
  public:
    /// The hives' texts; a root without an entry has no hive yet.
    std::map<Platform::HKEY, std::string> Hives;
    /// Load reports every hive as unreadable.
    bool FailLoad = false;
    /// No hive may be written: CheckWritable and Save fail (a folder without write rights).
    bool ReadOnly = false;
    /// Save fails although CheckWritable succeeds (a full disk).
    bool FailSave = false;
    /// How many saves succeeded, and how many times a hive was read.
    int Saves = 0;
    int Loads = 0;

    Platform::THiveText Load(Platform::HKEY Root) override {
        ++Loads;
        if (FailLoad) return {Platform::THiveText::TState::Failed, {}, "Permission denied"};
        auto It = Hives.find(Root);
        if (It == Hives.end()) return {Platform::THiveText::TState::Missing, {}, {}};
        return {Platform::THiveText::TState::Found, It->second, {}};
    }

    Platform::THiveResult CheckWritable(Platform::HKEY) override {
        if (ReadOnly) return {false, "Permission denied"};
        return {};
    }

    Platform::THiveResult Save(Platform::HKEY Root, std::string_view Text) override {
        if (ReadOnly) return {false, "Permission denied"};
        if (FailSave) return {false, "No space left on device"};
        Hives[Root] = std::string(Text);
        ++Saves;
        return {};
    }
};
