#pragma once

#include "sources/gameplay/update_logic/UpdateLogic.h"

// Hands each battle step to the map object's script: its "update"(dt) answer keeps the object or ends it.
class TimedEventsUpdater final : public UpdateLogic {
public:
    explicit TimedEventsUpdater(GamePosition* position) : UpdateLogic(position) {}
    bool update(float dt) override;
};
