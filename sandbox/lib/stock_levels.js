'use strict';
// Stock on hand by SKU id. Every change is announced once per turn of the event loop as one
// "inventory:updated" with the SKUs that changed, as the server tells the counters.

class StockLevels extends Map {
  constructor(entries) {
    super(entries);
    this.onChange = null;
    this.changed = new Set();
  }

  set(id, qty) {
    const before = this.get(id);
    super.set(id, qty);
    if (this.onChange && before !== qty) {
      if (!this.changed.size) {
        setImmediate(() => {
          const ids = [...this.changed];
          this.changed.clear();
          if (this.onChange) this.onChange(ids);
        });
      }
      this.changed.add(id);
    }
    return this;
  }
}

module.exports = { StockLevels };
