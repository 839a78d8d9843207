// Utility: the general helpers of the game. The game itself uses one of them: the conversion of
// a local date-time to whole seconds since 1970 (ConvertDateTimeInt). The others are general
// tools kept beside it: time-zone queries, a weighted random choice, large-number formatting
// with unit suffixes, numbers kept in the store, button tinting, child removal, point and
// coordinate helpers, screenshots, a network check and a shared interval timer.
//
// Date-times are local wall-clock times at a resolution of 100 ns (LocalTime); the device's
// time zone comes from the C library (TZ and the system setting).
//
// Limits: main thread only; InveralTime shares one timer among all its callers. Android's
// media scanner is not on this platform: ScanFile writes the paths to the log instead. The
// engine has no materials, so the outline-shader switch of sprites is not offered.
#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/graphics.h"
#include "engine/math.h"
#include "engine/texture.h"
#include "engine/ui_rect.h"
#include "util/big_integer.h"

namespace engine {
class Button;
class Canvas;
class Node;
}  // namespace engine

// Suffixes of 1024-based magnitudes.
enum class unit { None = 0, K = 1, M = 2, B = 3, T = 4 };

// Suffixes of decimal thousands: N, K, M, B, T, then aa (5) … az (30), 23 being spelled "aS".
enum class NumUnitType {
    N = 0,
    K = 1,
    M = 2,
    B = 3,
    T = 4,
    aa = 5,
    ab = 6,
    ac = 7,
    ad = 8,
    ae = 9,
    af = 10,
    ag = 11,
    ah = 12,
    ai = 13,
    aj = 14,
    ak = 15,
    al = 16,
    am = 17,
    an = 18,
    ao = 19,
    ap = 20,
    aq = 21,
    ar = 22,
    aS = 23,
    at = 24,
    au = 25,
    av = 26,
    aw = 27,
    ax = 28,
    ay = 29,
    az = 30,
};

enum class BallColor {
    ballRed = 1,
    ballOrange = 2,
    ballGreen = 3,
    ballBlue = 4,
    ballCyan = 5,
    ballViolet = 6,
    ballPink = 7,
    ballLGreen = 8,
    ballYellow = 9,
    ballTangerine = 10,
    ballColour1 = 11,
    ballColour2 = 12,
};

class Utility {
public:
    using Ticks = std::chrono::duration<std::int64_t, std::ratio<1, 10000000>>;
    using LocalTime = std::chrono::local_time<Ticks>;

    static inline engine::Color forbiddenColor{0.5f, 0.5f, 0.5f, 1};
    static inline engine::Color enabledColor{1, 1, 1, 1};
    static inline float curTime = 0;

    // --- Time ---
    // The current local date-time.
    static LocalTime LocalNow();
    // Whole seconds from 1970-01-01 00:00:00 (UTC, taken in local time) to `time`, truncated
    // toward zero. For the current local time this is the Unix time whenever the time zone's
    // offset now equals its offset at 1970.
    static std::int64_t ConvertDateTimeInt(LocalTime time);
    // The local-time epoch plus `d` seconds.
    static LocalTime ConvertIntDateTime(double d);
    // Hours and minutes of (local now − UTC now), each with the offset's sign.
    static int GetTimeZoneHour();
    static int GetTimeZoneMinute();

    // --- Random ---
    // A key drawn with its value as weight, `excludeKey` left out; 0 when nothing can be drawn.
    static int Random(const std::map<int, int>& randomTable, int excludeKey);
    // The shared timer: adds the frame time; true (and back to 0) once `time` has been reached.
    static bool InveralTime(float time);

    // --- Numbers ---
    // A decimal number as text in thousands with a suffix: 1500 -> "1.5K", 1050 -> "1.05K".
    static std::string UnitConverSionNum(std::string_view strNum);
    static std::string NumUnitTypeName(int value);
    // 2 to the power n (0, logged, for a negative n).
    static BigInteger GetObjectBallNum(int n);
    // floor(log2 x) for x >= 1, 0 otherwise.
    static int GetNum(const BigInteger& x);
    static int GetUntil(const BigInteger& x);
    // x divided n times by divisor; clamped to the int range; 0 (logged) for a zero divisor.
    static int GetMainNum(const BigInteger& x, int divisor, int n);
    // A number in 1024-based units: 8191 -> "8191", 8192 -> "8K", 8388608 -> "8M".
    static std::string SwitchUnit(const BigInteger& x);
    static std::string UnitName(int value);
    static int GetBallColor(int index, int until);
    // A big number in the store as JSON text of its two's complement bytes, least significant
    // first; a missing, empty or unreadable value reads as 0.
    static void StoreSetBigInt(std::string_view key, const BigInteger& value);
    static BigInteger StoreGetBigInt(std::string_view key);

    // --- Scene and UI ---
    // Sets the button's interactable state and tints every image and text below its node
    // (enabledColor or forbiddenColor).
    static void SetBtnInteractable(engine::Button& button, bool enabled);
    // Destroys every child of `node` and detaches them; nothing for null.
    static void RemoveAllChild(engine::Node* node);
    static bool CheckPointIntRect(const engine::UiRect& rect, engine::Vec2 point);
    // The world point's x and y taken as a screen point (design pixels), as a local point of
    // the canvas's rectangle; (0, 0) when the canvas is not on screen.
    static engine::Vec2 WorldToCanvasPos(const engine::Canvas& canvas, engine::Vec3 world);
    // The main camera's world point for the screen point (pos.x, pos.y), 10 units in front of
    // the camera; the point itself when there is no main camera.
    static engine::Vec3 ScreenToWorldPoint(engine::Vec3 pos);

    // --- Platform ---
    // The screen as drawn so far this frame, opaque; none (logged) without a renderer.
    static std::optional<engine::Image> CaptureScreen();
    // Writes the picture as "<folder>/ScreenShot<file time>.png" and returns the folder: the
    // data folder up to its "Android" part (or the whole data folder where it has none) +
    // "/Pictures/Screenshots". Empty (logged) when it cannot be written.
    static std::string SaveImage(const engine::Image& texture);
    // The screenshot folder SaveImage uses for a given data folder.
    static std::string ScreenshotFolder(const std::string& persistentDataPath);
    static void ScanFile(const std::vector<std::string>& path);
    // Whether a network other than the loopback is up (logged as the game's messages say).
    static bool IsNetworkReachability();
};
