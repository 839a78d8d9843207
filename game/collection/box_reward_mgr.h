// BoxRewardMgr: the timed reward box. It keeps the boxes still on offer (each grants one role),
// the time at which the box next opens for free, and the draw. Opening the box (done by the box
// dialog) is free once the countdown is over and starts a new countdown of 12 hours.
//
// The offer is seeded from "BoxRewardConfig" at the first start and stored under "BoxKEY" at
// once; from then on it is read from the store and only shrinks: a box leaves the offer when
// its role is acquired by any means (RemoveIsownedBox, called by the role manager). The offer
// reaches the store again at each loss of focus (SaveInfo), and an opening stores it with the
// role it grants; a purchase does not, so at each start the boxes of roles the player owns
// leave the offer (the offer never holds a box of an owned role). The next free opening is
// stored under "_BoxTime" when the box is opened; a stored time more than one interval ahead
// of now is clamped to now + 12 hours (logged).
//
// Times are whole seconds since 1970 from BoxClock (game/collection/box_clock.h), which the
// device's clock setting does not move, truncated to 32 bits as stored.
//
// A stored offer that cannot be read, or longer than the box table allows, is kept aside and
// recovered to the table's boxes less those of owned roles (game/collection/stored_value.h).
//
// Limits: main thread only.
#pragma once

#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "data/table_t.h"
#include "game/collection/box_clock.h"
#include "game/collection/box_reward_config.h"
#include "game/collection/role_config.h"

class BoxRewardMgr {
public:
    static constexpr std::string_view _BoxKey = "BoxKEY";
    static constexpr std::string_view _BoxTimeKey = "_BoxTime";
    // Seconds between two free openings: 12 hours.
    static constexpr int kFreeInterval = 12 * 60 * 60;

    // Null: the machine's own clock sources.
    explicit BoxRewardMgr(std::shared_ptr<BoxClockSource> clockSource = nullptr);

    // Loads "RoleConfig" and "BoxRewardConfig", then ReadInfo. `isOwnedRole` tells whether the
    // player owns a role: boxes of owned roles are never on offer.
    void Init(std::function<bool(int)> isOwnedRole = {});
    void ReadInfo();
    // Stores the offer under "BoxKEY".
    void SaveInfo();

    // Seconds left until the box is free; zero or less means free now. Reads "_BoxTime" afresh
    // (absent reads as 0, so a box never opened is free).
    int ResidueTime();
    // Stores "_BoxTime" = now + 12 hours.
    void SaveBoxTime();
    // The id of a box drawn uniformly from the offer; 0 (logged) when nothing is left on offer.
    int RandomBoxId();

    // First table record, in table order, with that box id / granting that role; null when none.
    std::shared_ptr<BoxRewardConfig> GetBoxCofigById(int id) const;
    std::shared_ptr<BoxRewardConfig> GetBoxCofigByRoleId(int id) const;
    // Whether the offer holds a box with the same id (each examined box's role id is logged).
    bool IsContains(const BoxRewardConfig& boxRewardConfig) const;
    // Takes the box that grants role `id` off the offer.
    void RemoveIsownedBox(int id);
    // The number of boxes on offer (also logged).
    int BoxCount() const;

    // The boxes on offer, in order.
    const std::vector<BoxRewardConfig>& CurRoleBox() const { return _curRoleBox; }
    // The box clock's current time as stored (32-bit seconds since 1970).
    int CurrentTime();

private:
    bool IsOwned(int roleId) const;

    std::function<bool(int)> _isOwnedRole;
    std::shared_ptr<TableT<RoleConfig>> _rolesCofig;
    std::shared_ptr<TableT<BoxRewardConfig>> _boxRewardCofig;
    std::vector<BoxRewardConfig> _curRoleBox;
    int _boxTime = 0;
    BoxClock _clock;
};
