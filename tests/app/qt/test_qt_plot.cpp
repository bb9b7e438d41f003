#include <QAction>
#include <QChartView>
#include <QFileDialog>
#include <QGraphicsTextItem>
#include <QImage>
#include <QMenu>
#include <QMenuBar>
#include <QPrintDialog>
#include <QPrinter>
#include <sys/stat.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <set>
#include <string_view>
#include <tuple>

#include "app/plots/xy_plot.h"
#include "app/qt/plot_window.h"
#include "support/shared_blocks.h"
#include "tests/app/qt/qt_test_support.h"
#include "tests/file_contents.h"
#include "tests/file_size_limit.h"
#include "window/plot.h"

namespace imm {
namespace {

using QtPlot = QtLayerTest;
namespace fs = std::filesystem;

plot_t sample_plot(const std::string& title) {
    plot_t plot = initialize_plot();
    set_title(plot, title);
    set_xlabel(plot, "TIME ");
    set_ylabel(plot, "PRODUCT ");
    const std::vector<double> t{0, 40, 120, 160, 200};
    const std::vector<double> y{0.5, 13.7, 32.7, 42.6, 45.4};
    add_dataset(plot, t, y);
    set_seriestype(plot, 0, kSeriesLargeDots);
    set_seriescolor(plot, 0, 0, 0, 255);
    set_serieslabel(plot, 0, "[So] =50.0000000");
    add_dataset(plot, t, y);
    set_seriestype(plot, 1, kSeriesLine);
    add_dataset(plot, t, y);
    set_seriestype(plot, 2, kSeriesBars);
    add_dataset(plot, t, y);
    set_seriestype(plot, 3, kSeriesSmallDots);
    set_xscale(plot, 0, 220);
    set_yscale(plot, 0, 60);
    return plot;
}

QAction* file_action(PlotWindow* window, const QString& text) {
    for (QAction* action : window->menuBar()->actions()[0]->menu()->actions()) {
        if (action->text() == text) {
            return action;
        }
    }
    return nullptr;
}

// Shows the plot on a program thread and returns once its window is up.
PlotWindow* shown_plot(ProgramThread& program) {
    PlotWindow* window = nullptr;
    EXPECT_TRUE(pump_until([&] { return (window = find_window<PlotWindow>()) != nullptr; }));
    EXPECT_FALSE(program.done());
    return window;
}

TEST_F(QtPlot, DisplayReturnsWhenCloseIsChosenOrTheFrameIsClosed) {
    plot_t plot = sample_plot("Model 1\r\nSaturation Plot");
    {
        ProgramThread program([&] { display_plot(plot); });
        PlotWindow* window = shown_plot(program);
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(window->windowTitle(), "Model 1 Saturation Plot");
        EXPECT_EQ(window->size(), QSize(800, 600));
        const QList<QAction*> menus = window->menuBar()->actions();
        ASSERT_EQ(menus.size(), 1);
        EXPECT_EQ(menus[0]->text(), "File");
        QStringList items;
        for (QAction* a : menus[0]->menu()->actions()) {
            items << a->text();
        }
        EXPECT_EQ(items, (QStringList{"Save As...", "Print...", "Close"}));
        file_action(window, "Close")->trigger();
        ASSERT_TRUE(program.finish());
    }
    set_title(plot, "");
    {
        ProgramThread program([&] { display_plot(plot); });
        PlotWindow* window = shown_plot(program);
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(window->windowTitle(), "Plot");
        window->close();
        ASSERT_TRUE(program.finish());
    }
}

TEST_F(QtPlot, SaveAsAndPrintToAFileSaveWholeOrSayWhyNot) {
    const auto file = std::filesystem::temp_directory_path() / "sorvek_qt_plot.png";
    std::filesystem::remove(file);
    plot_t plot = sample_plot("Model 1");
    ProgramThread program([&] { display_plot(plot); });
    PlotWindow* window = shown_plot(program);
    ASSERT_NE(window, nullptr);
    file_action(window, "Save As...")->trigger();
    QFileDialog* dialog = nullptr;
    ASSERT_TRUE(pump_until([&] { return (dialog = find_window<QFileDialog>()) != nullptr; }));
    // As the user's choice; accept() itself may check the file on a slow model first.
    emit dialog->fileSelected(QString::fromStdString(file.string()));
    static_cast<QDialog*>(dialog)->done(QDialog::Accepted);
    ASSERT_TRUE(pump_until([&] { return std::filesystem::exists(file); }));
    const QImage image(QString::fromStdString(file.string()));
    EXPECT_FALSE(image.isNull());
    EXPECT_GT(image.width(), 100);
    // A format the image writer does not know: no file, and the formats it knows.
    const QString pdf = QString::fromStdString((file.parent_path() / "sorvek_qt_plot.pdf").string());
    std::filesystem::remove(pdf.toStdString());
    const QString formats = window->save_image(pdf);
    EXPECT_TRUE(formats.startsWith("Could not save the image to " + pdf + "\nImages can be saved as ") &&
                formats.contains("png, ") && formats.endsWith(": end the file name with one of these.") &&
                !std::filesystem::exists(pdf.toStdString()))
        << formats.toStdString();
    // The image and the plot printed to a file are saved as any file is (file_save.h):
    // a FIFO at the name stays as it is, unread, and a PDF that cannot be drawn whole
    // leaves the old file.
    const auto print_to = [&](const QString& name) {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFileName(name);
        return window->print_to_file(printer);
    };
    for (const auto& [name, limit, said] :
         {std::tuple{"sorvek_qt_plot_fifo.png", RLIM_INFINITY, "Could not save the image to %1: not a regular file"},
          {"sorvek_qt_plot_fifo.pdf", RLIM_INFINITY, "Could not print the plot to %1: not a regular file"},
          {"sorvek_qt_plot_old.pdf", rlim_t{4000},
           "Could not print the plot to %1: the page could not be drawn in full"}}) {
        const auto chosen = file.parent_path() / name;
        const bool fifo = std::string_view(name).find("fifo") != std::string_view::npos;
        fs::remove(chosen);
        if (!fifo) test::write_file(chosen, "an older PDF");
        ASSERT_TRUE(!fifo || ::mkfifo(chosen.c_str(), 0666) == 0);
        const QString chosen_name = QString::fromStdString(chosen.string());
        const test::FileSizeLimit limited(limit);
        EXPECT_EQ(chosen_name.endsWith(".png") ? window->save_image(chosen_name) : print_to(chosen_name),
                  QString(said).arg(chosen_name));
        EXPECT_TRUE(fifo ? fs::status(chosen).type() == fs::file_type::fifo
                         : test::read_file(chosen) == "an older PDF") << name;
        fs::remove(chosen);
    }
    window->close();
    ASSERT_TRUE(program.finish());
}

// The mean difference of two images of one size, in grey levels of 0 to 255.
double mean_difference(const QImage& a, const QImage& b) {
    double sum = 0.0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) sum += std::abs(qGray(a.pixel(x, y)) - qGray(b.pixel(x, y)));
    }
    return sum / (a.width() * a.height());
}

// On an A4 page, upright and across at 300 dots an inch and upright at 72, the whole
// plot as the window shows it, as large as the page allows with its proportions kept,
// from the top left; and through the print dialog, on paper (here a PDF file).
TEST_F(QtPlot, PrintsTheWholePlotAsLargeAsThePageAllows) {
    plot_t plot = sample_plot("Model 1");
    ProgramThread program([&] { display_plot(plot); });
    PlotWindow* window = shown_plot(program);
    ASSERT_NE(window, nullptr);
    auto* view = window->findChild<QChartView*>();
    ASSERT_TRUE(view && pump_until([&] { return view->updatesEnabled(); }));
    const QImage shown = view->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QRgb frame = shown.pixel(0, 0);  // the window's own around the chart
    for (const auto& [page, dots_a_metre] : {std::pair{QSize(2480, 3508), 11811}, {QSize(3508, 2480), 11811},
                                             {QSize(595, 842), 2835}}) {
        QImage printed(page, QImage::Format_RGB32);
        printed.setDotsPerMeterX(dots_a_metre);
        printed.setDotsPerMeterY(dots_a_metre);
        printed.fill(frame);
        ASSERT_TRUE(window->print(printed));
        // The page as it should be: the window's image scaled to fit, at the top left.
        const double scale = std::min(static_cast<double>(page.width()) / shown.width(),
                                      static_cast<double>(page.height()) / shown.height());
        QImage expected(page, QImage::Format_RGB32);
        expected.fill(frame);
        QPainter(&expected).drawImage(QRect(QPoint(0, 0), shown.size() * scale), shown);
        EXPECT_LT(mean_difference(printed, expected), 5.0) << page.width();  // 0.5 to 1.05 here
    }
    const auto file = std::filesystem::temp_directory_path() / "sorvek_qt_plot.pdf";
    std::filesystem::remove(file);
    file_action(window, "Print...")->trigger();
    QPrintDialog* dialog = nullptr;
    ASSERT_TRUE(pump_until([&] { return (dialog = find_window<QPrintDialog>()) != nullptr; }));
    dialog->printer()->setOutputFormat(QPrinter::PdfFormat);
    dialog->printer()->setOutputFileName(QString::fromStdString(file.string()));
    static_cast<QDialog*>(dialog)->done(QDialog::Accepted);
    ASSERT_TRUE(pump_until([&] { return std::filesystem::exists(file) && std::filesystem::file_size(file) > 0; }));
    const std::string pdf = test::read_file(file);
    EXPECT_TRUE(pdf.starts_with("%PDF") && pdf.ends_with("%%EOF\n"));
    window->close();
    ASSERT_TRUE(program.finish());
}

// Ten curves, the most a data file holds, with the longest legend texts: every
// entry is drawn whole at the window's first size, not cut short.
TEST_F(QtPlot, TheXyPlotOfTenCurvesDrawsEveryLegendEntryWhole) {
    const std::array<double, kPlotCurves> so{0.05, 0.1, 0.2, 0.5, 1, 2, 5, 10, 20, 50};
    std::set<std::string> legend;
    for (std::size_t row = 0; row < 60; ++row) {
        a1.t[row] = 40.0 * static_cast<double>(row % 6);
        a1.so[row] = so[row / 6];
        a1.ycalc[row] = a1.so[row] * (1.0 - std::exp(-0.01 * a1.t[row]));
        a1.yobs[row] = a1.ycalc[row] * (row % 2 == 0 ? 1.03 : 0.97);
        legend.insert(so_legend(a1.so[row]));
    }
    global_types.idat = 60;
    global_types.strmdl = "1- [Pt] vs time Michaelis-Menten";
    a1.nmdl = 1;
    ProgramThread program([] { xyplot(); });
    PlotWindow* window = shown_plot(program);
    ASSERT_NE(window, nullptr);
    auto* view = window->findChild<QChartView*>();
    ASSERT_TRUE(view && pump_until([&] { return view->updatesEnabled(); }));
    EXPECT_EQ(window->size(), QSize(800, 600));
    std::set<std::string> drawn;
    for (QGraphicsItem* item : view->scene()->items()) {
        const auto* text = dynamic_cast<QGraphicsTextItem*>(item);
        if (text && text->isVisible() && text->toPlainText().startsWith("[So]")) {
            drawn.insert(text->toPlainText().toStdString());
        }
    }
    EXPECT_EQ(drawn, legend);
    EXPECT_EQ(window->save_image(screenshot_file("xy_plot_ten_curves.png")), QString());
    window->close();
    ASSERT_TRUE(program.finish());
}

}  // namespace
}  // namespace imm
