/*
 * Converts a GraphStyle to and from a JSON object tagged with a format name and version, and saves
 * or loads it as a file. styleFromJson checks the tag, then the caption and interaction mode, then
 * each list in turn, using one Reader that records only the first failure. After a failure the
 * remaining steps are either skipped or record nothing. One check at the end turns any failure
 * into std::nullopt, so a style comes back only when the whole object passed. writeStyleFile goes
 * through QSaveFile; readStyleFile parses with QJsonDocument and hands the object to
 * styleFromJson.
 */
#include "graphs/kit/graph_style.h"

#include <cmath>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSaveFile>

#include "graphs/kit/interaction_mode.h"

namespace tavrix::kit {

namespace {

// Written to every file and required on reading, so any other JSON object is refused as not a
// graph style.
const QString kFormat = QStringLiteral("tavrix-graph-style");
// Reading accepts this version only; any other, or a missing one, is refused.
constexpr int kVersion = 1;

// Collects the first problem found; every reader returns a default value after one so the
// caller can finish its walk and check once.
class Reader {
  public:
    // Empty while no problem has been found; ok() depends on that.
    QString error;

    bool ok() const { return error.isEmpty(); }

    void fail(const QString& what) {
        // Later failures are dropped so the message names the first place the walk went wrong.
        if (error.isEmpty()) {
            error = what;
        }
    }

    QString string(const QJsonObject& o, const char* key, const QString& where) {
        const QJsonValue v = o.value(QLatin1String(key));
        if (!v.isString()) {
            // With `where` set by the caller, a message reads for example: axis "Y1": "caption"
            // must be a text.
            fail(QStringLiteral("%1: \"%2\" must be a text").arg(where, QLatin1String(key)));
            return {};
        }
        return v.toString();
    }

    QString name(const QJsonObject& o, const QString& where) {
        QString n = string(o, "name", where);
        // Checked only when the read succeeded, so a missing or non-text name reports the type
        // error rather than an empty name.
        if (ok() && n.isEmpty()) {
            fail(QStringLiteral("%1: empty name").arg(where));
        }
        return n;
    }

    double number(const QJsonObject& o, const char* key, const QString& where) {
        const QJsonValue v = o.value(QLatin1String(key));
        // Infinity and NaN are refused along with non-numbers, so every number the reader returns
        // is finite.
        if (!v.isDouble() || !std::isfinite(v.toDouble())) {
            fail(QStringLiteral("%1: \"%2\" must be a number").arg(where, QLatin1String(key)));
            return 0;
        }
        return v.toDouble();
    }

    bool boolean(const QJsonObject& o, const char* key, const QString& where) {
        const QJsonValue v = o.value(QLatin1String(key));
        if (!v.isBool()) {
            fail(QStringLiteral("%1: \"%2\" must be true or false").arg(where, QLatin1String(key)));
            return false;
        }
        return v.toBool();
    }

    QColor color(const QJsonObject& o, const char* key, const QString& where) {
        // An absent or non-text value already fails inside string() and yields an invalid colour;
        // the ok() test leaves the colour message to texts QColor cannot read.
        const QColor c = QColor::fromString(string(o, key, where));
        if (ok() && !c.isValid()) {
            fail(QStringLiteral("%1: \"%2\" is not a colour").arg(where, QLatin1String(key)));
        }
        return c;
    }

    QList<QJsonObject> objects(const QJsonObject& o, const char* key) {
        const QJsonValue v = o.value(QLatin1String(key));
        QList<QJsonObject> result;
        // A missing key counts as not a list, so each of the four lists must be present even when
        // empty.
        if (!v.isArray()) {
            fail(QStringLiteral("\"%1\" must be a list").arg(QLatin1String(key)));
            return result;
        }
        for (const QJsonValue& item : v.toArray()) {
            if (!item.isObject()) {
                fail(QStringLiteral("\"%1\" must hold objects").arg(QLatin1String(key)));
                // One non-object item voids the whole list, and none of its entries are read.
                return {};
            }
            result.append(item.toObject());
        }
        return result;
    }
};

QString colorText(const QColor& c) {
    // Opaque colours are written as #rrggbb, others as #aarrggbb so the alpha is kept;
    // QColor::fromString reads both forms.
    return c.name(c.alpha() == 255 ? QColor::HexRgb : QColor::HexArgb);
}

}  // namespace

QJsonObject styleToJson(const GraphStyle& style) {
    QJsonArray axes;
    for (const AxisStyle& a : style.axes) {
        // Every field is written because the reader requires each key; a key added here must be
        // added there too.
        axes.append(QJsonObject{{"name", a.name},
                                {"caption", a.caption},
                                {"minimum", a.minimum},
                                {"maximum", a.maximum},
                                {"autoScale", a.autoScale},
                                {"visible", a.visible}});
    }
    QJsonArray plots;
    for (const PlotStyle& p : style.plots) {
        plots.append(QJsonObject{{"name", p.name},
                                 {"yAxis", p.yAxis},
                                 {"color", colorText(p.color)},
                                 {"lineWidth", p.lineWidth}});
    }
    QJsonArray cursors;
    for (const CursorStyle& c : style.cursors) {
        cursors.append(QJsonObject{
            {"name", c.name}, {"x", c.x}, {"color", colorText(c.color)}, {"plot", c.plot}});
    }
    QJsonArray annotations;
    for (const AnnotationStyle& a : style.annotations) {
        // The position is stored under left and top as its x and y.
        annotations.append(QJsonObject{
            {"name", a.name}, {"text", a.text}, {"left", a.position.x()}, {"top", a.position.y()}});
    }
    return QJsonObject{{"format", kFormat},
                       {"version", kVersion},
                       {"caption", style.caption},
                       {"interactionMode", style.interactionMode},
                       {"axes", axes},
                       {"plots", plots},
                       {"cursors", cursors},
                       {"annotations", annotations}};
}

std::optional<GraphStyle> styleFromJson(const QJsonObject& json, QString* error) {
    Reader r;
    GraphStyle style;
    // The format is checked before the version, so a foreign file gets the plainer message.
    // toInt(-1) makes a missing or non-numeric version read as -1 and fail.
    if (json.value("format").toString() != kFormat) {
        r.fail(QStringLiteral("not a graph style"));
    } else if (json.value("version").toInt(-1) != kVersion) {
        r.fail(QStringLiteral("unknown graph style version"));
    }
    if (r.ok()) {
        style.caption = r.string(json, "caption", "graph");
        // The mode arrives as a JSON number, so values such as 6.5 or 1e12 are possible and
        // checked below. Example: 6 passes as Zoom, while 4 is refused by
        // interactionModeFromNumber.
        const double mode = r.number(json, "interactionMode", "graph");
        // Converted only once known to be a small whole number: a larger one has no int.
        if (r.ok() && (mode != std::floor(mode) || std::fabs(mode) > 1000 ||
                       !interactionModeFromNumber(int(mode)))) {
            r.fail(QStringLiteral("unknown interaction mode"));
        }
        if (r.ok()) {
            // Stored as the plain number, matching what styleToJson writes.
            style.interactionMode = static_cast<int>(mode);
        }
    }
    if (r.ok()) {
        // Entries are still appended after a failure, but the final check then drops the whole
        // style.
        for (const QJsonObject& o : r.objects(json, "axes")) {
            AxisStyle a;
            a.name = r.name(o, "axis");
            // The name is put into every later message for this entry, for example: axis "Y1":
            // "minimum" must be a number.
            const QString where = QStringLiteral("axis \"%1\"").arg(a.name);
            a.caption = r.string(o, "caption", where);
            a.minimum = r.number(o, "minimum", where);
            a.maximum = r.number(o, "maximum", where);
            a.autoScale = r.boolean(o, "autoScale", where);
            a.visible = r.boolean(o, "visible", where);
            // Equal bounds are refused too: minimum 5 with maximum 5 fails, as does 5 with 2.
            if (r.ok() && !(a.minimum < a.maximum)) {
                r.fail(QStringLiteral("%1: minimum not below maximum").arg(where));
            }
            style.axes.append(a);
        }
        for (const QJsonObject& o : r.objects(json, "plots")) {
            PlotStyle p;
            p.name = r.name(o, "plot");
            const QString where = QStringLiteral("plot \"%1\"").arg(p.name);
            // yAxis only has to be a text; it is not matched against the axis names read above.
            p.yAxis = r.string(o, "yAxis", where);
            p.color = r.color(o, "color", where);
            p.lineWidth = r.number(o, "lineWidth", where);
            // Zero is allowed; -1 or 100.5 fail.
            if (r.ok() && (p.lineWidth < 0 || p.lineWidth > 100)) {
                r.fail(QStringLiteral("%1: line width out of range").arg(where));
            }
            style.plots.append(p);
        }
        for (const QJsonObject& o : r.objects(json, "cursors")) {
            CursorStyle c;
            c.name = r.name(o, "cursor");
            const QString where = QStringLiteral("cursor \"%1\"").arg(c.name);
            c.x = r.number(o, "x", where);
            c.color = r.color(o, "color", where);
            const double plot = r.number(o, "plot", where);
            // Cursor plots are 1-based whole numbers up to 1000, so 2.0 passes as plot 2 while 0
            // or 1.5 fail. Whether that many plots exist is not checked here.
            if (r.ok() && (plot != std::floor(plot) || plot < 1 || plot > 1000)) {
                r.fail(QStringLiteral("%1: no such plot").arg(where));
            }
            if (r.ok()) {
                c.plot = static_cast<int>(plot);
            }
            style.cursors.append(c);
        }
        for (const QJsonObject& o : r.objects(json, "annotations")) {
            AnnotationStyle a;
            a.name = r.name(o, "annotation");
            const QString where = QStringLiteral("annotation \"%1\"").arg(a.name);
            a.text = r.string(o, "text", where);
            // left and top only have to be finite; no check keeps them within 0 to 1.
            a.position = QPointF(r.number(o, "left", where), r.number(o, "top", where));
            style.annotations.append(a);
        }
    }
    // One check covers every step above, so any failure discards the partly filled style.
    if (!r.ok()) {
        if (error) {
            *error = r.error;
        }
        return std::nullopt;
    }
    return style;
}

bool writeStyleFile(const QString& path, const GraphStyle& style, QString* error) {
    // Nothing reaches path until commit() succeeds.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        if (error) {
            *error = file.errorString();
        }
        return false;
    }
    // The result of write() is not checked here: QSaveFile keeps a write error, and commit() then
    // fails.
    file.write(QJsonDocument(styleToJson(style)).toJson(QJsonDocument::Indented));
    if (!file.commit()) {
        if (error) {
            *error = file.errorString();
        }
        return false;
    }
    return true;
}

std::optional<GraphStyle> readStyleFile(const QString& path, QString* error) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error) {
            *error = file.errorString();
        }
        return std::nullopt;
    }
    QJsonParseError parse{};
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &parse);
    // A valid JSON array or other non-object top level is refused with the same message as a wrong
    // format.
    if (parse.error != QJsonParseError::NoError || !doc.isObject()) {
        if (error) {
            *error = parse.error != QJsonParseError::NoError ? parse.errorString()
                                                             : QStringLiteral("not a graph style");
        }
        return std::nullopt;
    }
    // A failure in the content check reaches `error` through styleFromJson.
    return styleFromJson(doc.object(), error);
}

}  // namespace tavrix::kit
