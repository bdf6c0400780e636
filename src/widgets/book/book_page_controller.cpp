/*
 * Keeps only the latest page request and signals each one, even for the page asked before.
 */
#include "book_page_controller.h"

BookPageController::BookPageController(QObject *parent) : QObject(parent) {}

QVariant BookPageController::requestedPageValue() const
{
    return m_requested ? QVariant(*m_requested) : QVariant();
}

void BookPageController::moTrang(int page)
{
    m_requested = page;
    emit changed();
}
