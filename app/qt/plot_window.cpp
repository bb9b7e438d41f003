/*
 * Builds a Qt Charts window from PlotData and lets the user save the plot as an image or print it.
 * make_chart turns each series into a line, a filled bar outline or a scatter series, attaches
 * every one of them to a single x axis and a single y axis made by make_axis, and hides the legend
 * markers of unlabelled series. The PlotWindow constructor puts the chart into a QChartView and
 * wires the File menu to ask_save and ask_print. Their dialogs are opened modelessly and call
 * save_image, print or print_to_file once accepted. Files are written through save_bytes from
 * bytes first built in memory.
 */
#include "app/qt/plot_window.h"

#include <QAreaSeries>
#include <QBuffer>
#include <QChart>
#include <QChartView>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QImageWriter>
#include <QLegendMarker>
#include <QLineSeries>
#include <QLogValueAxis>
#include <QMenuBar>
#include <QMessageBox>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QScatterSeries>
#include <QValueAxis>
#include <sys/mman.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <limits>

#include "app/qt/text_conversion.h"
#include "support/descriptor.h"
#include "support/file_save.h"
#include "support/system_reason.h"

namespace imm {

namespace {

constexpr qreal kLargeDot = 5.0;
constexpr qreal kSmallDot = 2.0;

QList<QPointF> points_of(const PlotSeries& series) {
    QList<QPointF> points;
    // The number of points follows series.x; each point pairs x[i] with y[i].
    for (std::size_t i = 0; i < series.x.size(); ++i) {
        points.append(QPointF(series.x[i], series.y[i]));
    }
    return points;
}

// Bars as one filled outline rising from 0 at each point, 0.8 of the closest spacing wide.
QAbstractSeries* bars_of(const PlotSeries& series, QColor colour) {
    // spacing becomes the smallest non-zero gap between neighbouring x values in their given
    // order. With fewer than two points, or all x equal, it stays at max and the half-width falls
    // back to 0.4. Example: x = 1, 3, 4 gives spacing 1 and half 0.4, so the bar at 3 spans 2.6 to
    // 3.4.
    double spacing = std::numeric_limits<double>::max();
    for (std::size_t i = 1; i < series.x.size(); ++i) {
        const double gap = std::abs(static_cast<double>(series.x[i]) - series.x[i - 1]);
        if (gap > 0.0) {
            spacing = std::min(spacing, gap);
        }
    }
    const double half = spacing == std::numeric_limits<double>::max() ? 0.4 : 0.4 * spacing;
    auto* outline = new QLineSeries;
    for (std::size_t i = 0; i < series.x.size(); ++i) {
        const double x = series.x[i];
        *outline << QPointF(x - half, 0) << QPointF(x - half, series.y[i]) << QPointF(x + half, series.y[i])
                 << QPointF(x + half, 0);
    }
    auto* bars = new QAreaSeries(outline);
    bars->setColor(colour);
    bars->setBorderColor(colour);
    return bars;
}

QAbstractSeries* chart_series(const PlotSeries& series) {
    const QColor colour(static_cast<int>(series.red), static_cast<int>(series.green), static_cast<int>(series.blue));
    QAbstractSeries* made = nullptr;
    if (series.type == kSeriesLine) {
        auto* line = new QLineSeries;
        line->append(points_of(series));
        line->setPen(QPen(colour, 2));
        made = line;
    } else if (series.type == kSeriesBars) {
        made = bars_of(series, colour);
    } else {
        auto* dots = new QScatterSeries;
        dots->append(points_of(series));
        dots->setMarkerShape(QScatterSeries::MarkerShapeCircle);
        dots->setMarkerSize(series.type == kSeriesLargeDots ? kLargeDot : kSmallDot);
        dots->setColor(colour);
        dots->setBorderColor(colour);
        made = dots;
    }
    made->setName(QString::fromStdString(series.label));
    return made;
}

// The data's range on one axis, for automatic scales.
std::pair<double, double> data_range(const PlotData& plot, bool x_axis) {
    // low starts at max and high at lowest, so low > high after the loops means no value was taken
    // at all.
    double low = std::numeric_limits<double>::max();
    double high = std::numeric_limits<double>::lowest();
    for (const PlotSeries& series : plot.series) {
        for (const float v : x_axis ? series.x : series.y) {
            // On a logarithmic y axis zero and negative values are skipped, since they have no
            // logarithm to place them at.
            if (!x_axis && plot.y_logarithmic && v <= 0.0f) {
                continue;
            }
            low = std::min(low, static_cast<double>(v));
            high = std::max(high, static_cast<double>(v));
        }
    }
    if (low > high) {
        // With no usable value the range is 0 to 10, or 1 to 10 on a logarithmic y axis so that
        // its low end stays positive.
        return {plot.y_logarithmic && !x_axis ? 1.0 : 0.0, 10.0};
    }
    if (low == high) {
        // A single repeated value v is widened to v - 1 .. v + 1 so the axis gets a non-zero span.
        return {low - 1.0, high + 1.0};
    }
    return {low, high};
}

// A round tick spacing (1, 2, 2.5 or 5 times a power of ten) that gives about
// five intervals over the span.
double round_tick_step(double span) {
    // Example: span 37 gives rough 7.4 and power 1; none of 1, 2, 2.5 or 5 reaches 7.4, so the
    // step is 10. Span 12 gives rough 2.4 and step 2.5.
    const double rough = span / 5.0;
    const double power = std::pow(10.0, std::floor(std::log10(rough)));
    for (const double multiple : {1.0, 2.0, 2.5, 5.0}) {
        if (rough <= multiple * power) {
            return multiple * power;
        }
    }
    return 10.0 * power;
}

QAbstractAxis* make_axis(const PlotData& plot, bool x_axis) {
    const AxisRange& range = x_axis ? plot.x : plot.y;
    // An automatic range comes from the data; a given one is taken with its ends as they are.
    const auto [low, high] = range.automatic ? data_range(plot, x_axis) : std::pair{range.low, range.high};
    QAbstractAxis* axis = nullptr;
    if (!x_axis && plot.y_logarithmic) {
        auto* log_axis = new QLogValueAxis;
        log_axis->setBase(plot.y_log_base);
        log_axis->setLabelFormat(QStringLiteral("%g"));
        log_axis->setRange(low, high);
        axis = log_axis;
    } else {
        auto* value_axis = new QValueAxis;
        value_axis->setRange(low, high);
        if (range.automatic) {
            // applyNiceNumbers may move an automatic range's ends out to round values and choose
            // the tick count to match.
            value_axis->applyNiceNumbers();
        } else if (high > low && std::isfinite(high - low)) {
            // A given range keeps its ends; its ticks fall on round values.
            value_axis->setTickType(QValueAxis::TicksDynamic);
            // Anchored at 0, ticks fall on multiples of the step: range 3 to 40 gives step 10 and
            // ticks at 10, 20, 30 and 40.
            value_axis->setTickAnchor(0.0);
            value_axis->setTickInterval(round_tick_step(high - low));
        }
        value_axis->setLabelFormat(QStringLiteral("%g"));
        axis = value_axis;
    }
    axis->setTitleText(QString::fromStdString(x_axis ? plot.xlabel : plot.ylabel));
    return axis;
}

QChart* make_chart(const PlotData& plot) {
    auto* chart = new QChart;
    chart->setBackgroundBrush(Qt::white);
    // The title is HTML-escaped so its text shows literally, and each newline becomes <br> so a
    // multi-line title keeps its breaks.
    chart->setTitle(to_qt_text(plot.title).toHtmlEscaped().replace(QStringLiteral("\n"), QStringLiteral("<br>")));
    QAbstractAxis* x_axis = make_axis(plot, true);
    QAbstractAxis* y_axis = make_axis(plot, false);
    // attachAxis needs both the axis and the series already in the chart, so the axes are added
    // first and each series right before it attaches them.
    chart->addAxis(x_axis, Qt::AlignBottom);
    chart->addAxis(y_axis, Qt::AlignLeft);
    bool labelled = false;
    for (const PlotSeries& series : plot.series) {
        QAbstractSeries* shown = chart_series(series);
        chart->addSeries(shown);
        shown->attachAxis(x_axis);
        shown->attachAxis(y_axis);
        labelled = labelled || !series.label.empty();
        if (series.label.empty()) {
            // An unlabelled series keeps its legend marker but hidden; the legend as a whole shows
            // only when at least one series has a label.
            for (QLegendMarker* marker : chart->legend()->markers(shown)) {
                marker->setVisible(false);
            }
        }
    }
    // Beside the plot, one entry a row, the legend has room for ten entries of
    // any length at the window's first size; a row below would cut them short.
    chart->legend()->setAlignment(Qt::AlignRight);
    chart->legend()->setVisible(labelled);
    return chart;
}

// Saves the bytes as the file (file_save.h): "" or the failure with its reason.
QString save_bytes(const QString& file, const QByteArray& bytes, const QString& failed) {
    // The name is passed through QFile::encodeName so its bytes are those the local file system
    // uses; save_file returns an empty reason on success.
    const std::string reason = save_file(QFile::encodeName(file).toStdString(),
                                         std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
    return reason.empty() ? QString() : failed + QStringLiteral(": ") + QString::fromLocal8Bit(reason);
}

}  // namespace

// The chart made from the plot is handed to the view, and the view is a child of this window.
PlotWindow::PlotWindow(const PlotData& plot) : view_(new QChartView(make_chart(plot), this)) {
    setAttribute(Qt::WA_DeleteOnClose);
    const QString title = to_qt_text(plot.title).replace(QLatin1Char('\n'), QLatin1Char(' '));
    setWindowTitle(title.isEmpty() ? QStringLiteral("Plot") : title);
    view_->setRenderHint(QPainter::Antialiasing);
    setCentralWidget(view_);
    QMenu* file = menuBar()->addMenu(QStringLiteral("File"));
    file->addAction(QStringLiteral("Save As..."), this, &PlotWindow::ask_save);
    file->addAction(QStringLiteral("Print..."), this, &PlotWindow::ask_print);
    file->addAction(QStringLiteral("Close"), this, &QWidget::close);
    // settle_ fires once, 100 ms after its last start, and turns back on the painting that
    // resizeEvent turned off.
    settle_.setSingleShot(true);
    settle_.setInterval(100);
    connect(&settle_, &QTimer::timeout, this, [this] { view_->setUpdatesEnabled(true); });
    resize(800, 600);
}

QString PlotWindow::save_image(const QString& file) const {
    const QString failed = QStringLiteral("Could not save the image to ") + file;
    // The format is the file name's extension; an unknown one touches no file.
    const QByteArray format = QFileInfo(file).suffix().toLower().toLatin1();
    const QList<QByteArray> formats = QImageWriter::supportedImageFormats();
    if (!formats.contains(format)) {
        return failed + QStringLiteral("\nImages can be saved as ") + QString::fromLatin1(formats.join(", ")) +
               QStringLiteral(": end the file name with one of these.");
    }
    // The image is encoded into a memory buffer first, so a failed encode leaves the file
    // untouched.
    QByteArray image;
    QBuffer encoded(&image);
    encoded.open(QIODevice::WriteOnly);
    // grab renders the view at its current size on screen, so the saved image has the window's
    // present proportions.
    if (QImageWriter encoder(&encoded, format); !encoder.write(view_->grab().toImage())) {
        return failed + QStringLiteral(": ") + encoder.errorString();
    }
    return save_bytes(file, image, failed);
}

bool PlotWindow::print(QPaintDevice& page) const {
    QPainter painter(&page);
    if (!painter.isActive()) {
        return false;
    }
    // The view's visible area fills the page's, proportions kept, from its top left.
    view_->render(&painter, QRectF(0, 0, page.width(), page.height()));
    return true;
}

QString PlotWindow::print_to_file(QPrinter& printer) const {
    const QString file = printer.outputFileName();
    const QString failed = QStringLiteral("Could not print the plot to ") + file;
    // The printer writes a named file itself, in place and into whatever stands
    // there; it writes into memory instead, and the bytes are saved as any file is.
    const Descriptor memory(::memfd_create("printed plot", MFD_CLOEXEC));
    if (!memory.valid()) {
        return failed + QStringLiteral(": ") + QString::fromLocal8Bit(system_reason(errno));
    }
    printer.setOutputFileName(QStringLiteral("/proc/self/fd/%1").arg(memory.get()));
    const bool printed = print(printer);
    // The chosen file name is put back on the printer right after drawing, before any check can
    // return.
    printer.setOutputFileName(file);
    QFile drawn;
    // A failed open or read leaves pdf empty, which the end-mark check below then rejects.
    const QByteArray pdf = drawn.open(memory.get(), QIODevice::ReadOnly) ? drawn.readAll() : QByteArray();
    // The PDF ends with this mark, which a write that failed (a file-size limit) leaves out.
    if (!printed || !pdf.endsWith("%%EOF\n")) {
        return failed + QStringLiteral(": the page could not be drawn in full");
    }
    return save_bytes(file, pdf, failed);
}

void PlotWindow::resizeEvent(QResizeEvent* event) {
    // Draw once the size has stayed the same for a while.
    view_->setUpdatesEnabled(false);
    settle_.start();
    QMainWindow::resizeEvent(event);
}

void PlotWindow::ask_save() {
    // The dialog opens modelessly and deletes itself on closing; the save itself runs in the
    // fileSelected handler.
    auto* dialog = new QFileDialog(this, QStringLiteral("Save As"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setNameFilters({QStringLiteral("PNG image (*.png)"), QStringLiteral("JPEG image (*.jpg)"),
                            QStringLiteral("BMP image (*.bmp)")});
    // A name typed without an extension gets .png, a format save_image then accepts.
    dialog->setDefaultSuffix(QStringLiteral("png"));
    dialog->selectFile(QStringLiteral("plot.png"));
    connect(dialog, &QFileDialog::fileSelected, this, [this](const QString& file) {
        if (const QString failure = save_image(file); !failure.isEmpty()) {
            QMessageBox::warning(this, QStringLiteral("Error"), failure);
        }
    });
    dialog->open();
}

void PlotWindow::ask_print() {
    // The lambda holds a share of the printer, keeping it alive after ask_print returns until the
    // dialog's result is handled.
    auto printer = std::make_shared<QPrinter>(QPrinter::HighResolution);
    auto* dialog = new QPrintDialog(printer.get(), this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &QDialog::finished, this, [this, printer](int result) {
        if (result != QDialog::Accepted) {
            return;
        }
        // A non-empty output file name means printing to a file, which goes through print_to_file;
        // otherwise the page goes straight to the printer.
        const QString failure = !printer->outputFileName().isEmpty() ? print_to_file(*printer)
                                : print(*printer)                    ? QString()
                                                                     : QStringLiteral("Could not print the plot.");
        if (!failure.isEmpty()) {
            QMessageBox::warning(this, QStringLiteral("Error"), failure);
        }
    });
    dialog->open();
}

}  // namespace imm
