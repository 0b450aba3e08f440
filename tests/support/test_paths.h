#pragma once

#include <QString>

// Where the committed fixtures live.
inline QString testDataPath(const QString& relative) {
  return QStringLiteral(QUORVANE_TEST_DATA "/") + relative;
}
