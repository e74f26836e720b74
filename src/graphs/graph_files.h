#pragma once

#include <QString>

namespace tavrix {

inline constexpr int kGraphCount = 2;  // 0 the time graph, 1 the repetition graph

// The style file of graph `graph` in the program folder: grafico_0.cwx, grafico_1.cwx.
inline QString GraphFilePath(const QString& programFolder, int graph) {
    return programFolder + QStringLiteral("/grafico_") + QString::number(graph) +
           QStringLiteral(".cwx");
}

}  // namespace tavrix
