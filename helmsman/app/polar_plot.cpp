// SPDX-License-Identifier: GPL-3.0-or-later
#include "polar_plot.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace corvan::helmsman::app {

// Draws one pass as a polar sky chart. setTrack replaces the title, the track and the present
// position together and asks Qt for a repaint; paintEvent later draws from these stored values
// alone. Each paint derives the scale from the widget's current size, then lays down the grid, the
// track and the satellite in that order, so later marks cover earlier ones.
PolarPlot::PolarPlot(QWidget* parent) : QWidget(parent) {
  setObjectName("polarPlot");
  setMinimumSize(200, 220);
}

void PolarPlot::setTrack(QString title, std::vector<SkyPoint> track, std::optional<SkyPoint> now) {
  m_title = std::move(title);
  m_track = std::move(track);
  m_now = now;
  update();
}

void PolarPlot::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.fillRect(rect(), palette().base());
  const int titleHeight = fontMetrics().height() + 4;
  const QRectF area = QRectF(rect()).adjusted(16, titleHeight + 14, -16, -16);
  // Half the shorter side, so the rings stay round and fit in a window of any shape.
  const double radius = std::min(area.width(), area.height()) / 2.0;
  const QPointF centre = area.center();
  // Elevation 90 at the centre, 0 on the outer ring; azimuth clockwise from north.
  auto place = [&](const SkyPoint& s) {
    // Elevation falls linearly with distance from the centre: with a radius of 90 pixels,
    // elevation 30 lands 60 pixels out. The clamp puts points below the horizon on the outer ring.
    const double r = radius * (90.0 - std::clamp(s.elevation, 0.0, 90.0)) / 90.0;
    const double a = s.azimuth * M_PI / 180.0;
    // Screen y grows downwards, hence the minus: azimuth 0 goes straight up and azimuth 90
    // straight right.
    return QPointF(centre.x() + r * std::sin(a), centre.y() - r * std::cos(a));
  };

  p.setPen(QPen(palette().mid().color(), 1));
  for (double el : {0.0, 30.0, 60.0}) {
    const double r = radius * (90.0 - el) / 90.0;
    p.drawEllipse(centre, r, r);
  }
  p.drawLine(QPointF(centre.x(), centre.y() - radius), QPointF(centre.x(), centre.y() + radius));
  p.drawLine(QPointF(centre.x() - radius, centre.y()), QPointF(centre.x() + radius, centre.y()));
  p.setPen(palette().text().color());
  const QFontMetrics fm = fontMetrics();
  p.drawText(QPointF(centre.x() - fm.horizontalAdvance('N') / 2.0, centre.y() - radius - 3), "N");
  p.drawText(QPointF(centre.x() + radius + 3, centre.y() + fm.ascent() / 2.0), "E");
  p.drawText(QPointF(centre.x() - fm.horizontalAdvance('S') / 2.0, centre.y() + radius + fm.ascent()), "S");
  p.drawText(QPointF(centre.x() - radius - 3 - fm.horizontalAdvance('W'), centre.y() + fm.ascent() / 2.0), "W");
  p.drawText(QRectF(0, 2, width(), titleHeight), Qt::AlignHCenter | Qt::AlignTop, m_title);

  // A line needs two points; a shorter track leaves the bare grid and draws no end marks.
  if (m_track.size() >= 2) {
    QPainterPath path(place(m_track.front()));
    for (std::size_t i = 1; i < m_track.size(); ++i) path.lineTo(place(m_track[i]));
    p.setPen(QPen(QColor(0, 0, 192), 2));
    p.drawPath(path);
    // Set only after drawPath, which fills a path with the current brush and would otherwise
    // colour the area under the track.
    p.setBrush(QColor(0, 128, 0));
    p.drawEllipse(place(m_track.front()), 3, 3);  // AOS
    p.setBrush(QColor(128, 0, 0));
    p.drawEllipse(place(m_track.back()), 3, 3);  // LOS
  }
  // A satellite below the horizon is left out, since the clamp in place() would show it on the
  // ring as if it were rising.
  if (m_now && m_now->elevation >= 0) {
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 0, 0));
    p.drawEllipse(place(*m_now), 5, 5);
  }
}

}  // namespace corvan::helmsman::app
