// SPDX-License-Identifier: GPL-3.0-or-later
// The sky seen from the station, north up: rings at 0, 30 and 60 degrees of
// elevation, the track of the coming (or current) pass from AOS to LOS, and
// the satellite's present place on it.
#pragma once

#include <QWidget>

#include <optional>
#include <vector>

namespace corvan::helmsman::app {

struct SkyPoint {
  double azimuth = 0;    // degrees
  double elevation = 0;  // degrees
};

class PolarPlot final : public QWidget {
  Q_OBJECT
 public:
  explicit PolarPlot(QWidget* parent = nullptr);

  void setTrack(QString title, std::vector<SkyPoint> track, std::optional<SkyPoint> now);
  const std::vector<SkyPoint>& track() const { return m_track; }
  const QString& title() const { return m_title; }

  QSize sizeHint() const override { return {260, 280}; }

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  QString m_title;
  std::vector<SkyPoint> m_track;
  std::optional<SkyPoint> m_now;
};

}  // namespace corvan::helmsman::app
