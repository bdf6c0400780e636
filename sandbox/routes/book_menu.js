'use strict';
// The picture-book document (every book of both kinds) and what the kiosks read of it: the food
// kiosk gets the active menu book, the catalogue kiosk the active retail book with its sections.

const { isObject } = require('../lib/util');

// Only the exact "retail" is retail; every other kind, an absent one too, is the food kind.
const isRetail = (book) => book.kind === 'retail';
const list = (v) => (Array.isArray(v) ? v.filter(isObject) : []);

// The book a kind's kiosks show: the active one, else the first of the kind.
function activeBook(doc, retail) {
  const books = list(doc.books).filter((b) => isRetail(b) === retail);
  const activeId = retail ? doc.activeRetailBookId : doc.activeBookId;
  return books.find((b) => b.id === activeId) || books[0] || null;
}

function register(router, ctx) {
  const { state, staff } = ctx;
  const doc = () => (isObject(state.data.book_menu) ? state.data.book_menu : (state.data.book_menu = { books: [] }));

  router.get('/book-menu', staff, (req, res) => {
    const d = doc();
    res.json({ enabled: d.enabled !== false, book: activeBook(d, false) });
  });

  router.get('/catalogue/book', staff, (req, res) => {
    const d = doc();
    const book = activeBook(d, true);
    const categories = book
      ? list(book.pages).map((p, page) => ({ name: String(p.category || '').trim(), page })).filter((c) => c.name)
      : [];
    res.json({ book, categories, enabled: d.retailEnabled === true });
  });
}

module.exports = { register, activeBook, isRetail };
