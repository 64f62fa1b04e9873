/*
 * Turns a list of points into a smooth curve stored as a table of samples, and answers distance
 * queries from that table. Sample() rebuilds samples_ and cumulative_ side by side, so index i in
 * one belongs to index i in the other; both lookups then treat the curve as short straight pieces.
 * PathObject wraps such a path, converts between local and world space around each point lookup
 * and tells its subscribers after a change. Handlers may subscribe and unsubscribe while being
 * called, which is why removal is done in two steps.
 */
#include "platform/bezier/bezier.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>

#include "platform/scene/registry.h"

namespace platform::bezier {

namespace {
constexpr int kSamplesPerSegment = 64;

// The four weights add up to 1 for any t, so the curve starts at a, ends at d and stays within the
// hull of the four points for t in 0..1.
glm::vec3 Cubic(const glm::vec3& a, const glm::vec3& b, const glm::vec3& c, const glm::vec3& d, float t) {
    const float u = 1.0f - t;
    return u * u * u * a + 3.0f * u * u * t * b + 3.0f * u * t * t * c + t * t * t * d;
}
glm::vec3 Direction(const glm::vec3& v) {
    const float l = glm::length(v);
    // A zero vector stays zero instead of becoming NaN, which is what lets coinciding neighbour
    // points through Sample().
    return l > 0.0f ? v / l : glm::vec3(0.0f);
}
}  // namespace

namespace {
float ValidControlLength(float controlLength) {
    // A negative value would put the control points on the wrong side of their ends, and an
    // infinite or NaN one would spoil every sample, so these become 0.
    return std::isfinite(controlLength) ? std::max(controlLength, 0.0f) : 0.0f;
}
}  // namespace

BezierPath::BezierPath(std::vector<glm::vec3> points, float controlLength)
    : points_(std::move(points)), controlLength_(ValidControlLength(controlLength)) {
    Sample();
}

void BezierPath::Assign(std::span<const glm::vec3> points, float controlLength) {
    points_.assign(points.begin(), points.end());
    controlLength_ = ValidControlLength(controlLength);
    Sample();
}

namespace {
// One sample for the first point, then 64 for each segment: 3 points make 1 + 2 * 64 = 129.
// Reserve() and Sample() must agree on this, or a reserved path would still allocate.
std::size_t SampleCount(std::size_t points) { return points == 0 ? 0 : 1 + (points - 1) * kSamplesPerSegment; }
}  // namespace

void BezierPath::Reserve(std::size_t points) {
    points_.reserve(points);
    tangents_.reserve(points);
    samples_.reserve(SampleCount(points));
    cumulative_.reserve(SampleCount(points));
}

// Has to run after each change of points_ or controlLength_, since length() and both lookups see
// nothing but its results. An empty path leaves both tables empty, a single point leaves one
// sample at distance 0.
void BezierPath::Sample() {
    samples_.clear();
    cumulative_.clear();
    const size_t n = points_.size();
    if (n == 0) return;
    samples_.reserve(SampleCount(n));
    cumulative_.reserve(SampleCount(n));
    samples_.push_back(points_[0]);
    cumulative_.push_back(0.0f);
    // Tangent at each point: the mean of the directions to its neighbours.
    std::vector<glm::vec3>& tangent = tangents_;
    tangent.resize(n);
    for (size_t i = 0; i < n; ++i) {
        const glm::vec3 in = i > 0 ? Direction(points_[i] - points_[i - 1]) : glm::vec3(0.0f);
        const glm::vec3 out = i + 1 < n ? Direction(points_[i + 1] - points_[i]) : glm::vec3(0.0f);
        // Normalised again because the sum's length depends on the angle. At the corner of
        // (0,0,0), (1,0,0), (1,1,0) the directions (1,0,0) and (0,1,0) give about (0.71, 0.71, 0).
        // If the path turns straight back, the sum is zero and the controls fall on the point
        // itself.
        tangent[i] = Direction(in + out);
    }
    for (size_t i = 0; i + 1 < n; ++i) {
        const glm::vec3& a = points_[i];
        const glm::vec3& d = points_[i + 1];
        const float span = glm::length(d - a) * controlLength_;
        // Both segments that meet at a point use the same tangent, one forwards and one backwards,
        // so the curve passes through without a kink where that tangent is not zero. With the
        // default 0.3 and points 10 apart, each control lies 3 away from its end.
        const glm::vec3 b = a + tangent[i] * span;
        const glm::vec3 c = d - tangent[i + 1] * span;
        for (int k = 1; k <= kSamplesPerSegment; ++k) {
            // The last sample is the given point itself, not a computed one, so rounding cannot
            // move the path off its points or open a gap to the next segment.
            const glm::vec3 p = k == kSamplesPerSegment ? d : Cubic(a, b, c, d, float(k) / kSamplesPerSegment);
            cumulative_.push_back(cumulative_.back() + glm::length(p - samples_.back()));
            samples_.push_back(p);
        }
    }
}

glm::vec3 BezierPath::PointAtDistance(float distance, EndOfPath end) const {
    if (samples_.empty()) return glm::vec3(0.0f);
    const float len = length();
    // A path without length would make fmod divide by zero, and a NaN or infinite distance has no
    // place on the path, so both give the start.
    if (len <= 0.0f || !std::isfinite(distance)) return samples_.front();
    float d = distance;
    switch (end) {
        case EndOfPath::Stop: d = std::clamp(d, 0.0f, len); break;
        case EndOfPath::Loop:
            // fmod keeps the sign of its input, so negative distances are shifted up: on a path of
            // length 10, 13 gives 3 and -3 gives 7. Exactly 10 gives 0, the start and not the end.
            d = std::fmod(d, len);
            if (d < 0.0f) d += len;
            break;
        case EndOfPath::Reverse: {
            // There and back is one period of twice the length. With length 10, 13 gives 20 - 13 =
            // 7, and 23 gives 3. Negative distances mirror at the start, so -3 gives 3.
            float m = std::fmod(std::abs(d), 2.0f * len);
            d = m <= len ? m : 2.0f * len - m;
            break;
        }
    }
    // Finds the first sample beyond d, so the wanted place lies between it and the one before.
    // Skipping equal distances also passes over pieces of zero length. At the full length no
    // sample is beyond, which gives the last one.
    auto it = std::upper_bound(cumulative_.begin(), cumulative_.end(), d);
    if (it == cumulative_.end()) return samples_.back();
    const size_t i = static_cast<size_t>(it - cumulative_.begin());
    if (i == 0) return samples_.front();
    const float seg = cumulative_[i] - cumulative_[i - 1];
    const float t = seg > 0.0f ? (d - cumulative_[i - 1]) / seg : 0.0f;
    return samples_[i - 1] + (samples_[i] - samples_[i - 1]) * t;
}

float BezierPath::ClosestDistance(const glm::vec3& point) const {
    if (samples_.size() < 2) return 0.0f;
    float best = INFINITY, bestAlong = 0.0f;
    for (size_t i = 0; i + 1 < samples_.size(); ++i) {
        const glm::vec3 a = samples_[i], ab = samples_[i + 1] - a;
        const float l2 = glm::dot(ab, ab);
        // Projects the point onto the line through the piece and clamps to its ends. A piece of
        // zero length is treated as its first end, avoiding a division by zero.
        const float t = l2 > 0.0f ? std::clamp(glm::dot(point - a, ab) / l2, 0.0f, 1.0f) : 0.0f;
        const glm::vec3 q = a + ab * t;
        const float d2 = glm::dot(point - q, point - q);
        // Strictly smaller, so the earlier of two equally near places wins. Squared distances
        // order the same way and save a square root.
        if (d2 < best) {
            best = d2;
            bestAlong = cumulative_[i] + (cumulative_[i + 1] - cumulative_[i]) * t;
        }
    }
    return bestAlong;
}

// ---------------------------------------------------------------------------------------

void PathObject::SetPoints(std::vector<glm::vec3> localPoints, float controlLength) {
    // The explicit span selects the overload that does the work. The vector is this call's own
    // copy and lives until that overload returns, handlers included.
    SetPoints(std::span<const glm::vec3>(localPoints), controlLength);
}
void PathObject::SetPoints(std::span<const glm::vec3> localPoints, float controlLength) {
    path_.Assign(localPoints, controlLength);
    Notify();
}
void PathObject::SetPoints(std::initializer_list<glm::vec3> localPoints, float controlLength) {
    SetPoints(std::span<const glm::vec3>(localPoints.begin(), localPoints.size()), controlLength);
}
void PathObject::path(BezierPath value) {
    path_ = std::move(value);
    Notify();
}
void PathObject::Reserve(std::size_t points) {
    path_.Reserve(points);
    handlers_.reserve(16);
}
float PathObject::length() const { return path_.length(); }
glm::vec3 PathObject::PointAtDistance(float distance, EndOfPath end) const {
    const glm::vec3 local = path_.PointAtDistance(distance, end);
    // A component that belongs to no object has no transform, so its local space stands in for
    // world space.
    return gameObject() ? transform()->TransformPoint(local) : local;
}
float PathObject::ClosestDistance(const glm::vec3& worldPoint) const {
    // The point is brought into local space first, so the result is a distance in local units and
    // fits PointAtDistance() and length().
    return path_.ClosestDistance(gameObject() ? transform()->InverseTransformPoint(worldPoint) : worldPoint);
}
PathObject::SubscriptionId PathObject::Subscribe(ChangeHandler handler) {
    handlers_.emplace_back(next_, std::move(handler));
    // Ids count up and are not reused, so an old id cannot remove a later subscriber.
    return next_++;
}
void PathObject::Unsubscribe(SubscriptionId id) {
    for (auto& h : handlers_)
        if (h.first == id) h.second = nullptr;  // erased after the current notification
    // Erasing during a notification would shift the entries under the loop in Notify(), so there
    // the handler is only emptied and the entry is left for the outermost call to remove.
    if (!notifying_) std::erase_if(handlers_, [](const auto& h) { return !h.second; });
}
void PathObject::Notify() {
    // A handler that changes the path starts a nested pass through all handlers. Only the
    // outermost pass clears the flag and erases, so the indexes of the passes around it stay
    // valid. A handler that changes the path on every call would recurse without end.
    const bool outer = !notifying_;
    notifying_ = true;
    const size_t n = handlers_.size();  // handlers added meanwhile wait for the next change
    for (size_t i = 0; i < n; ++i)
        if (auto h = handlers_[i].second) h();
    if (outer) {
        notifying_ = false;
        std::erase_if(handlers_, [](const auto& h) { return !h.second; });
    }
}

void RegisterBezierComponents() {
    static bool done = false;
    // Further calls do nothing, so several start-up routes may call this without registering the
    // type twice.
    if (done) return;
    done = true;
    using assets::FieldTraits;
    using assets::Json;
    scene::ComponentRegistry::Register<PathObject>("PathObject")
        .Field(
            "points",
            [](PathObject& p, const Json& v, assets::ReadContext& c) {
                std::vector<glm::vec3> pts;
                FieldTraits<std::vector<glm::vec3>>::Read(v, pts, c);
                // Each of the two fields rebuilds the path with the other's current value, so
                // their order in the scene file does not matter. Subscribers are not notified of
                // values read this way.
                p.path_ = BezierPath(std::move(pts), p.path_.controlLength());
            },
            [](const PathObject& p, assets::WriteContext& w) {
                return FieldTraits<std::vector<glm::vec3>>::Write(p.path_.points(), w);
            })
        .Field(
            "controlLength",
            [](PathObject& p, const Json& v, assets::ReadContext& c) {
                float x = p.path_.controlLength();
                FieldTraits<float>::Read(v, x, c);
                if (!std::isfinite(x) || x < 0.0f) c.Error("expected a finite number of 0 or more");
                else p.path_ = BezierPath(p.path_.points(), x);
            },
            [](const PathObject& p, assets::WriteContext&) { return Json(p.path_.controlLength()); });
}

}  // namespace platform::bezier
