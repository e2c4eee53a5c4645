// A program that a file is dragged from, as a file manager is, for the window tests. It offers the file with the
// actions named on its command line and asks for one of them, and it removes the file when it is told that the file
// moved. What the other side answers it prints, one line each, and it ends once the drag has ended:
//
//     tavrel_drag_source FILE OFFERED PROPOSED X Y     (OFFERED: "copy", "move" or "copy,move")
//
//     ready              its window, at X, Y, is on the screen; a press of the left button there starts the drag
//     dragging
//     status ACTION      the answer to an entry or a position update: copy, move, link, other, or refused
//     result ACTION      what the drag ended as here: copy, move, link or ignore
//     finished ACTION    the answer to the drop, once it was dropped
//     removed            the file, told that it moved
//
// The answers are read off the X protocol itself, not off the toolkit's account of them.

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QUrl>
#include <QWidget>
#include <xcb/xcb.h>

#include <cstdio>
#include <filesystem>
#include <map>

namespace {

Qt::DropActions actions_named(const QString& names) {
    Qt::DropActions actions;
    for (const QString& name : names.split(',')) {
        if (name == "copy")
            actions |= Qt::CopyAction;
        else if (name == "move")
            actions |= Qt::MoveAction;
    }
    return actions;
}

const char* name_of(Qt::DropAction action) {
    switch (action) {
    case Qt::CopyAction:
        return "copy";
    case Qt::MoveAction:
        return "move";
    case Qt::LinkAction:
        return "link";
    default:
        return "ignore";
    }
}

void say(const QByteArray& line) {
    std::fputs(line.constData(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

/// Prints the answers that come to this program in XdndStatus and XdndFinished.
class Answers : public QAbstractNativeEventFilter {
public:
    explicit Answers(xcb_connection_t* connection) : connection_(connection) {
        status_ = atom("XdndStatus");
        finished_ = atom("XdndFinished");
        actions_ = {
            {atom("XdndActionCopy"), "copy"}, {atom("XdndActionMove"), "move"}, {atom("XdndActionLink"), "link"}};
    }

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr* /*result*/) override {
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        if (type != "xcb_generic_event_t" || (event->response_type & 0x7f) != XCB_CLIENT_MESSAGE)
            return false;
        const auto* client = static_cast<const xcb_client_message_event_t*>(message);
        const uint32_t* data = client->data.data32;
        // XdndStatus: bit 0 of the second word says whether the drop would be taken, the fifth word as what.
        if (client->type == status_)
            say("status " + answer(data[1] & 1, data[4]));
        // XdndFinished: bit 0 of the second word says whether it was taken, the third word as what.
        if (client->type == finished_) {
            finished_as_ = answer(data[1] & 1, data[2]);
            say("finished " + finished_as_);
        }
        return false;
    }

    QByteArray finished_as() const { return finished_as_; }

private:
    xcb_atom_t atom(const QByteArray& name) {
        const auto cookie = xcb_intern_atom(connection_, 0, name.size(), name.constData());
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection_, cookie, nullptr);
        const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
        std::free(reply);
        return atom;
    }

    QByteArray answer(bool taken, xcb_atom_t action) const {
        if (!taken)
            return "refused";
        const auto known = actions_.find(action);
        return known == actions_.end() ? "other" : known->second;
    }

    xcb_connection_t* connection_;
    xcb_atom_t status_ = XCB_ATOM_NONE;
    xcb_atom_t finished_ = XCB_ATOM_NONE;
    std::map<xcb_atom_t, QByteArray> actions_;
    QByteArray finished_as_;
};

class Source : public QWidget {
public:
    Source(std::filesystem::path file, Qt::DropActions offered, Qt::DropAction proposed, const Answers& answers)
        : file_(std::move(file)), offered_(offered), proposed_(proposed), answers_(answers) {
        setFixedSize(120, 90);
    }

protected:
    void paintEvent(QPaintEvent* /*event*/) override {
        QPainter(this).fillRect(rect(), Qt::darkCyan);
        if (!shown_)
            say("ready");
        shown_ = true;
    }

    void mousePressEvent(QMouseEvent* event) override {
        if (event->button() != Qt::LeftButton || dragged_)
            return;
        dragged_ = true;
        auto* data = new QMimeData;
        data->setUrls({QUrl::fromLocalFile(QString::fromStdString(file_.string()))});
        auto* drag = new QDrag(this);
        drag->setMimeData(data);
        say("dragging");
        result_ = drag->exec(offered_, proposed_);
        say(QByteArray("result ") + name_of(result_));
        // A drop that was sent is answered later; nothing was dropped when the drag ended as nothing.
        if (result_ == Qt::IgnoreAction)
            finish();
        else
            await_finished();
    }

private:
    void await_finished() {
        auto* poll = new QTimer(this);
        poll->callOnTimeout([this, poll] {
            if (answers_.finished_as().isEmpty())
                return;
            poll->stop();
            finish();
        });
        poll->start(5);
        // The window that takes the drop answers at once; an answer that never comes ends the program all the same.
        QTimer::singleShot(60'000, this, [] {
            say("no answer to the drop");
            QApplication::exit(1);
        });
    }

    // As a file manager does, whichever of the two says so.
    void finish() {
        if (result_ == Qt::MoveAction || answers_.finished_as() == "move") {
            std::filesystem::remove(file_);
            say("removed");
        }
        QApplication::exit(0);
    }

    std::filesystem::path file_;
    Qt::DropActions offered_;
    Qt::DropAction proposed_;
    const Answers& answers_;
    bool shown_ = false;
    bool dragged_ = false;
    Qt::DropAction result_ = Qt::IgnoreAction;
};

} // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    const QStringList arguments = QApplication::arguments();
    if (arguments.size() != 6) {
        std::fputs("usage: tavrel_drag_source FILE OFFERED PROPOSED X Y\n", stderr);
        return 2;
    }
    auto* x11 = application.nativeInterface<QNativeInterface::QX11Application>();
    if (!x11) {
        std::fputs("tavrel_drag_source runs on X only\n", stderr);
        return 2;
    }
    Answers answers(x11->connection());
    application.installNativeEventFilter(&answers);
    Source source(arguments[1].toStdString(), actions_named(arguments[2]),
                  static_cast<Qt::DropAction>(static_cast<int>(actions_named(arguments[3]))), answers);
    source.move(arguments[4].toInt(), arguments[5].toInt());
    source.show();
    return QApplication::exec();
}
