// The window of a displayed plot: 800 x 600, resizable, with a File menu of
// "Save As..." (an image file, PNG by default), "Print..." and "Close". It
// redraws once a resize has settled for 100 ms and deletes itself on closing.
#pragma once

#include <QMainWindow>
#include <QTimer>

#include "window/plot.h"

QT_BEGIN_NAMESPACE
class QChartView;
class QPaintDevice;
class QPrinter;
QT_END_NAMESPACE

namespace imm {

class PlotWindow : public QMainWindow {
public:
    explicit PlotWindow(const PlotData& plot);

    // The window's image, as saved and printed. save_image writes it whole or
    // not at all (file_save.h) and returns "" or the message that says why the
    // image could not be saved. print draws it as large as the page's printable
    // area allows, proportions kept; false when the page cannot be painted.
    // print_to_file prints to the printer's output file (a PDF), saved as
    // save_image saves, and returns "" or the message that says why not.
    QString save_image(const QString& file) const;
    bool print(QPaintDevice& page) const;
    QString print_to_file(QPrinter& printer) const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void ask_save();
    void ask_print();

    QChartView* view_;
    QTimer settle_;
};

}  // namespace imm
