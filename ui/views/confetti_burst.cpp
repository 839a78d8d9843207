#include "ui/views/confetti_burst.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <memory>

#include "engine/log.h"
#include "engine/random.h"

namespace views {
namespace {

// The game's bright colours: coin gold, the buttons' green and orange, the ribbon's red, the
// sky's blue, white and a violet.
constexpr std::uint32_t kColors[] = {0xF7C843, 0x5BC85B, 0xF59E2C, 0xE8594A,
                                     0x7EC8F0, 0xFFFFFF, 0xB57BE6};
// Air drag (per second) and the speed the pieces settle to as they fall (design pixels a
// second): paper that flies out fast and drifts down slowly.
constexpr float kDrag = 1.6f;
constexpr float kFallSpeed = 380;
// The throw: speeds and the angles (degrees from the right) it spreads over.
constexpr float kMinSpeed = 500, kMaxSpeed = 1300;
constexpr float kMinAngle = 10, kMaxAngle = 170;
// Thrown up less than sideways, so the pieces stay on the screen.
constexpr float kUpShare = 0.65f;
// Seen edge-on, a piece still shows this share of its width.
constexpr float kEdgeOn = 0.15f;

float Between(float low, float high) {
    return low + (high - low) * engine::random::Value();
}

}  // namespace

void ConfettiBurst::Build(engine::Node& layer) {
    Stop();
    _pieces.clear();
    _layer = &layer;
    engine::Node* model = layer.ChildCount() > 0 ? layer.GetChild(0) : nullptr;
    if (!model || !model->GetComponent<engine::UiImage>()) {
        engine::log::Error(engine::Format(
            "ConfettiBurst: {0} has no piece to copy (an image as its first child)", layer.Name()));
        return;
    }
    for (int i = 0; i < kPieces; ++i) {
        engine::Node* node = i == 0 ? model : model->Clone(&layer);
        node->SetActive(false);
        Piece piece;
        piece.node = node;
        piece.image = node->GetComponent<engine::UiImage>();
        piece.color = engine::Color::FromHex(kColors[i % std::size(kColors)]);
        // Every third piece is a square, the others strips.
        piece.shape = i % 3 == 2 ? engine::Vec2{1.0f, 0.6f} : engine::Vec2{0.8f, 1.0f};
        _pieces.push_back(piece);
    }
}

void ConfettiBurst::Play(engine::Vec2 origin, float delay, std::function<void()> onStart) {
    Stop();
    engine::Node* layer = _layer.Get();
    if (!layer || _pieces.empty()) {
        return;
    }
    _origin = origin;
    for (Piece& piece : _pieces) {
        const float angle = Between(kMinAngle, kMaxAngle) * engine::kDegToRad;
        const float speed = Between(kMinSpeed, kMaxSpeed);
        piece.velocity = {speed * std::cos(angle), speed * std::sin(angle) * kUpShare};
        piece.spin = Between(180, 720) * (engine::random::Value() < 0.5f ? -1.0f : 1.0f);
        piece.flipRate = Between(6, 14);
        piece.phase = Between(0, 6.283f);
    }
    auto progress = std::make_shared<float>(0.0f);
    _burst = &engine::tween::NewSequence()
                  .AppendInterval(delay)
                  .AppendCallback([this, onStart = std::move(onStart)] {
                      for (Piece& piece : _pieces) {
                          if (engine::Node* node = piece.node.Get()) {
                              node->SetActive(true);
                          }
                      }
                      Pose(0);
                      if (onStart) {
                          onStart();
                      }
                  })
                  .Append(engine::tween::CustomFloat(
                              *layer, [progress] { return *progress; },
                              [this, progress](float t) {
                                  *progress = t;
                                  Pose(t);
                              },
                              kFlightTime, kFlightTime)
                              .SetEase(engine::Ease::Linear))
                  .OnComplete([this] { Hide(); })
                  .SetLink(*layer);
}

void ConfettiBurst::Stop() {
    if (engine::Sequence* burst = _burst.Get(); burst && burst->IsActive()) {
        burst->Kill(false);
    }
    _burst.Reset();
    Hide();
}

bool ConfettiBurst::IsPlaying() const {
    const engine::Sequence* burst = _burst.Get();
    return burst && burst->IsActive();
}

int ConfettiBurst::ShownPieces() const {
    int shown = 0;
    for (const Piece& piece : _pieces) {
        const engine::Node* node = piece.node.Get();
        shown += node && node->ActiveSelf() ? 1 : 0;
    }
    return shown;
}

void ConfettiBurst::Pose(float t) {
    // Linear drag towards a steady fall: v' = -k v - g, with g / k the falling speed.
    const float settle = (1 - std::exp(-kDrag * t)) / kDrag;
    const float fade = std::min(1.0f, (kFlightTime - t) / kFadeTime);
    for (Piece& piece : _pieces) {
        engine::Node* node = piece.node.Get();
        if (!node) {
            continue;
        }
        const float x = _origin.x + piece.velocity.x * settle;
        const float y = _origin.y + (piece.velocity.y + kFallSpeed) * settle - kFallSpeed * t;
        node->SetLocalPosition({x, y, 0});
        node->SetLocalRotation(piece.spin * t);
        // The flutter: the piece turns about its long axis, narrowing to an edge and back.
        const float flip = std::cos(piece.flipRate * t + piece.phase);
        const float narrow = std::copysign(std::max(std::abs(flip), kEdgeOn), flip);
        node->SetLocalScale({piece.shape.x * narrow, piece.shape.y, 1});
        if (engine::UiImage* image = piece.image.Get()) {
            engine::Color color = piece.color;
            color.a = std::max(0.0f, fade);
            image->SetColor(color);
        }
    }
}

void ConfettiBurst::Hide() {
    for (Piece& piece : _pieces) {
        if (engine::Node* node = piece.node.Get()) {
            node->SetActive(false);
        }
    }
}

}  // namespace views
