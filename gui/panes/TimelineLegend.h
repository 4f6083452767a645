#pragma once
// The Timeline's legend: a swatch and a word for each colour and mark, in the
// colours of the look.

#include <QRectF>
#include <QWidget>

#include <vector>

namespace sondar::gui {

class CTimelineLegend final : public QWidget {
    Q_OBJECT
public:
    explicit CTimelineLegend(QWidget* parent);

    QSize sizeHint() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    // The words in the order drawn.
    static QStringList Words();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    int Place(int width, std::vector<QRectF>* swatches, std::vector<QRectF>* words) const;
};

}  // namespace sondar::gui
