/*
 * Loads curved paths from a file's "points" and "curves" lists and hands them out as records, as
 * sampled positions or as movement actions. readPathFile does the shared work: it parses the point
 * records first, because a curve is a list of indexes into them, and then copies the records that
 * each curve names. A segment joins two neighbouring records of a curve, leaving the first by its
 * "after" control and reaching the second by its "before" control.
 */
#include "engine/actions/BezierTo.h"
#include "engine/actions/Place.h"
#include "engine/base/Log.h"
#include "engine/files/FileUtils.h"
#include "engine/value/Value.h"
#include "framework/utils/RZUtils.h"

using engine::Vec2;

namespace {

Vec2 parsePoint(const std::string& text) {
    float x = 0.f, y = 0.f;
    RZUtils::parsePositionString(text, x, y);
    return Vec2(x, y);
}

// "(x,y)|(x,y)|(x,y)": anchor, control before, control after.
RZBezierPoint parseRecord(const std::string& text) {
    RZBezierPoint record;
    // For "(1,2)|(3,4)|(5,6)" the bars are at 5 and 11, so the middle part is the 5 characters
    // from 6. With no bar the whole text is the anchor, and an absent control keeps the value
    // RZBezierPoint starts with.
    size_t first = text.find('|');
    size_t second = first == std::string::npos ? std::string::npos : text.find('|', first + 1);
    record.anchor = parsePoint(text.substr(0, first));
    if (first != std::string::npos)
        record.before = parsePoint(
            text.substr(first + 1, second == std::string::npos ? std::string::npos : second - first - 1));
    if (second != std::string::npos) record.after = parsePoint(text.substr(second + 1));
    return record;
}

// The four weights sum to 1, so t = 0 gives p0 and t = 1 gives p3. At t = 0.5 they are 0.125,
// 0.375, 0.375 and 0.125.
Vec2 bezierAt(const Vec2& p0, const Vec2& p1, const Vec2& p2, const Vec2& p3, float t) {
    float u = 1.f - t;
    float a = u * u * u, b = 3.f * u * u * t, c = 3.f * u * t * t, d = t * t * t;
    return Vec2(a * p0.x + b * p1.x + c * p2.x + d * p3.x, a * p0.y + b * p1.y + c * p2.y + d * p3.y);
}

}  // namespace

namespace {

// The file's point records in file order, and its curves.
bool readPathFile(const std::string& file, std::vector<RZBezierPoint>& records,
                  std::vector<RZBezierCurve>& curves) {
    engine::ValueMap top = engine::FileUtils::getInstance()->getValueMapFromFile(file);
    auto points = top.find("points");
    auto lists = top.find("curves");
    if (points == top.end() || lists == top.end() ||
        points->second.getType() != engine::Value::Type::VECTOR ||
        lists->second.getType() != engine::Value::Type::VECTOR) {
        engine::logPrint(engine::LogPriority::Debug, "RZUtils", "%s: %s %s", "preReadBezierPlist",
                         "no points or curves in", file.c_str());
        return false;
    }
    for (const engine::Value& v : points->second.asValueVector())
        records.push_back(parseRecord(v.asString()));
    bool badIndex = false;
    for (const engine::Value& v : lists->second.asValueVector()) {
        std::vector<int> indexes;
        RZUtils::parseIntString(v.asString(), indexes);
        RZBezierCurve curve;
        for (int i : indexes) {
            // The sign is tested before the cast, since a negative index would become a huge
            // size_t. A bad index is skipped, so a curve can end up shorter or empty but keeps its
            // place in the list.
            if (i < 0 || static_cast<size_t>(i) >= records.size()) {
                badIndex = true;
                continue;
            }
            curve.push_back(records[static_cast<size_t>(i)]);
        }
        curves.push_back(std::move(curve));
    }
    if (badIndex)
        engine::logPrint(engine::LogPriority::Debug, "RZUtils", "%s: %s %s", "preReadBezierPlist",
                         "point index out of range in", file.c_str());
    return true;
}

}  // namespace

std::vector<RZBezierCurve> RZUtils::preReadBezierPlist(const std::string& file) {
    std::vector<RZBezierPoint> records;
    std::vector<RZBezierCurve> curves;
    // The result can be ignored: on failure both vectors are still empty, so the caller gets no
    // curves.
    readPathFile(file, records, curves);
    return curves;
}

// Appends to out without clearing it, which lets a caller chain segments. The end p3 is left out,
// so the next segment starting there adds no duplicate.
void RZUtils::getPointVector(std::vector<Vec2>& out, const Vec2& p0, const Vec2& p1, const Vec2& p2,
                             const Vec2& p3, float spacing, int samples) {
    if (spacing < 1.f) spacing = 1.f;
    if (samples < 2) samples = 2;
    Vec2 previous = p0;
    float length = 0.f;
    float t = 0.f;
    float step = 1.f / static_cast<float>(samples);
    for (int k = 0; k < samples; ++k) {
        Vec2 p = bezierAt(p0, p1, p2, p3, t);
        length += previous.distance(p);
        previous = p;
        t += step;
    }
    // Truncates: a measured length of 95 with spacing 10 gives 9 points at t = 0, 1/9 and so on up
    // to 8/9, even in t but not in distance. A length below one spacing adds nothing, not even p0.
    int count = static_cast<int>(length / spacing);
    if (count <= 0) return;
    t = 0.f;
    step = 1.f / static_cast<float>(count);
    for (int i = 0; i < count; ++i) {
        out.push_back(bezierAt(p0, p1, p2, p3, t));
        t += step;
    }
}

std::vector<std::vector<Vec2>> RZUtils::readBezierPonitsFromPlist(const std::string& file, float spacing,
                                                                  int samples) {
    std::vector<std::vector<Vec2>> result;
    for (const RZBezierCurve& curve : preReadBezierPlist(file)) {
        std::vector<Vec2> points;
        for (size_t k = 1; k < curve.size(); ++k)
            getPointVector(points, curve[k - 1].anchor, curve[k - 1].after, curve[k].before, curve[k].anchor,
                           spacing, samples);
        // Segments leave their end out, so the last anchor is added once here. A curve with fewer
        // than two records yields an empty list.
        if (curve.size() > 1) points.push_back(curve.back().anchor);
        result.push_back(std::move(points));
    }
    return result;
}

std::vector<std::vector<engine::FiniteTimeAction*>> RZUtils::readBezierActionPlist(const std::string& file,
                                                                                   float seconds,
                                                                                   bool closed) {
    std::vector<std::vector<engine::FiniteTimeAction*>> result;
    std::vector<RZBezierPoint> records;
    std::vector<RZBezierCurve> curves;
    if (!readPathFile(file, records, curves)) return result;
    // The closing move returns to the file's first point record.
    const RZBezierPoint* firstOfFile = records.empty() ? nullptr : &records.front();
    const RZBezierPoint* lastOfFile = records.empty() ? nullptr : &records.back();
    for (const RZBezierCurve& curve : curves) {
        std::vector<engine::FiniteTimeAction*> actions;
        if (!curve.empty()) actions.push_back(engine::Place::create(curve.front().anchor));
        for (size_t k = 1; k < curve.size(); ++k) {
            engine::BezierConfig config;
            // With closed set, a curve of three records gives a Place, a BezierTo to its second
            // anchor and a BezierTo to the file's first anchor.
            bool closing = closed && k + 1 == curve.size() && firstOfFile;
            if (closing) {
                config.controlPoint1 = lastOfFile->after;
                config.controlPoint2 = firstOfFile->before;
                config.endPosition = firstOfFile->anchor;
            } else {
                config.controlPoint1 = curve[k - 1].after;
                config.controlPoint2 = curve[k].before;
                config.endPosition = curve[k].anchor;
            }
            // The duration is per segment, so four records played in sequence take three times
            // seconds.
            actions.push_back(engine::BezierTo::create(seconds, config));
        }
        result.push_back(std::move(actions));
    }
    return result;
}
