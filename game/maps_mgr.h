// MapsMgr: the brick path of a run. It keeps the logical path (cells keyed 0, 1, 2 … each solid
// or a gap, generated at random so that gaps are one cell wide and the first six cells are
// solid), puts a pooled brick object under the path node (`GameController::Maps`) for every
// solid cell, numbering the bricks 1, 2, 3 … in path order, extends the path by 20 cells once
// the character has advanced far enough, counts the character's progress and raises the score
// at each step, looks up the drop time for the current score, and places path and character for
// a revive.
//
// The character never moves sideways: each step slides the path node left by one or two cell
// spacings, so the brick the character stands on is always at world x = 0.
//
// A new run is prepared by InitClearMap, InitCellNums and CreatInitMap, in this order.
//
// Limits: main thread only. Bricks are kept by handle: one destroyed by other means reads as
// none. Pool failures (the brick template not loaded yet) are logged and end the batch of
// bricks being made.
#pragma once

#include <map>
#include <memory>

#include "data/table_t.h"
#include "engine/math.h"
#include "engine/node.h"
#include "engine/object.h"
#include "game/brick_time_config.h"
#include "game/cell.h"
#include "game/cell_base.h"

class MapsMgr {
public:
    // Distance in x between neighbouring cells.
    static constexpr float kSpacing = 4.352f;
    // Cells generated after cell 0 when a run starts, and per extension.
    static constexpr int kInitialCells = 40;
    static constexpr int kBatchCells = 20;
    // The first cells of a run are solid: gaps may only follow once this many cells exist.
    static constexpr int kSolidLeadCells = 6;
    // Local scale of a brick object under the path node.
    static constexpr engine::Vec3 kBrickScale{2, 2, 2};
    // The character starts a run (and a revive) this high above the brick at x = 0.
    static constexpr engine::Vec3 kPlayerStart{0, 11, 0};
    // Floating coin-gain texts made when the path starts up.
    static constexpr int kNumTextPoolSize = 10;
    // Drop time used when the "BrickTimeConfig" table has no records at all.
    static constexpr float kDefaultDropTime = 1.0f;

    MapsMgr() = default;
    MapsMgr(const MapsMgr&) = delete;
    MapsMgr& operator=(const MapsMgr&) = delete;

    void Init();
    // Removes the previous run's path: cells cleared, bricks (and their coins) back to their
    // pools. CellNums is left to InitCellNums.
    void InitClearMap();
    void InitCellNums() { CellNums = 0; }
    // Builds the starting path (cells 0 to 40 with their bricks and coins) and places the
    // character above brick 1. Needs an empty path.
    void CreatInitMap();

    // Path generation.
    void CreatCell();
    void CreatCellObj();
    Cell RandomCell(int pos);
    // Extends the path by one batch when the progress counter has reached the next threshold;
    // called at every landing.
    void ReshCreatCell();

    // Progress and score of one step of `step` cells (1 or 2).
    void MoveStep(int step);
    // Seconds a brick holds under the character at the current score.
    float CurTimeDrop();

    // A brick that has dropped away: its cell becomes a gap, and it leaves the bricks.
    void SetCellNull(int key);
    void ClearCellBaes(const CellBase& cellBase);

    // The brick with that Id, or null. Valid for the current call.
    CellBase* GetCellBase(int id) const;
    // Both add one to CellNums and answer the brick after the one last landed on before the
    // fall (the revive brick), or null.
    CellBase* GetNextCellBase();
    CellBase* GetNextRecCellbase();

    // The character fell: remember the brick it had last landed on.
    void SetResurgenceCellId() { CurResurgenceId = _curCellId; }
    // Places path and character for a revive, over the brick after the one last landed on.
    void Resurgence();

    int CurCellId() const { return _curCellId; }
    void SetCurCellId(int id) { _curCellId = id; }
    // The in-air flag: true while the character touches no brick.
    bool IsInCell() const { return _isIncell; }
    void SetIsInCell(bool value) { _isIncell = value; }
    engine::Vec3 StartPos() const { return _startPos; }
    float Spacing() const { return _spacingDistance; }
    const std::map<int, CellBaseRef>& CellBases() const { return cellBases; }
    int CellCount() const { return _cellCount; }
    const std::shared_ptr<TableT<BrickTimeConfig>>& TimeConfigs() const { return _timeConfigs; }

    int nums = kInitialCells;
    std::map<int, Cell> Cells;       // the logical path by cell key
    int curCellCount = 0;            // bricks made in this run = Id of the newest brick
    int CellNums = 0;                // cells advanced in this run, plus one per revive-brick query
    int intCreatNums = kBatchCells;  // CellNums at which the next batch is generated
    bool IsResurgence = false;       // revive mode: set when the character falls
    int CurResurgenceId = 0;         // the brick last landed on when the character fell

private:
    // Makes the brick of the solid cell at `key`; false (logged) when no brick could be had.
    bool CreatBrick(int key);
    // Makes the bricks of the solid cells with keys from `firstKey` on, in key order.
    void CreatBricksFrom(int firstKey);
    // The revive brick, or the nearest brick after it when it is gone.
    CellBase* FindReviveBrick();

    engine::Vec3 _startPos;
    float _spacingDistance = kSpacing;
    std::map<int, CellBaseRef> cellBases;  // bricks in the scene by brick Id
    int _cellCount = 0;                    // highest cell key generated so far
    int _curCellId = 0;
    bool _isIncell = false;
    std::shared_ptr<TableT<BrickTimeConfig>> _timeConfigs;
    bool _dropTimeFaultLogged = false;
};
