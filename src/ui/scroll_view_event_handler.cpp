/*
 * Passes each drag and wheel event it receives on to one scroll view, and drops the event while
 * there is none.
 */
#include "ui/scroll_view_event_handler.h"

#include "platform/engine/node.h"
#include "platform/engine/scroll_view.h"

void ScrollViewEventHandler::start() {
    // A view set before start is kept; otherwise it looks on its own node.
    if (!scrollView) scrollView = node().get<platform::ScrollView>();
}

void ScrollViewEventHandler::on_begin_drag(const platform::PointerEvent& e) {
    if (scrollView) scrollView->on_begin_drag(e);
}
void ScrollViewEventHandler::on_drag(const platform::PointerEvent& e) {
    if (scrollView) scrollView->on_drag(e);
}
void ScrollViewEventHandler::on_end_drag(const platform::PointerEvent& e) {
    if (scrollView) scrollView->on_end_drag(e);
}
void ScrollViewEventHandler::on_scroll(const platform::PointerEvent& e) {
    if (scrollView) scrollView->on_scroll(e);
}
