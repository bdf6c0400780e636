#!/usr/bin/env python3
"""Spreadsheet files made by another program than ours, for the import and export tests.

usage: spreadsheet_fixtures.py KIND OUT   writes a fixture workbook of that kind to OUT
       spreadsheet_fixtures.py read FILE  prints every cell of FILE's first sheet as JSON
"""
import datetime
import json
import sys
import zipfile

CONTENT_TYPES = """<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">
<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>
<Default Extension="xml" ContentType="application/xml"/>
<Override PartName="/xl/workbook.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/>
<Override PartName="/xl/worksheets/sheet1.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/>
<Override PartName="/xl/styles.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml"/>
</Types>"""
ROOT_RELS = """<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">
<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="xl/workbook.xml"/>
</Relationships>"""
WORKBOOK = """<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">
<sheets><sheet name="Sheet1" sheetId="1" r:id="rId1"/></sheets></workbook>"""
WORKBOOK_RELS = """<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">
<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet1.xml"/>
<Relationship Id="rId2" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles" Target="styles.xml"/>
</Relationships>"""
NS = 'xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"'


def handmade(out, sheet, styles):
    with zipfile.ZipFile(out, "w", zipfile.ZIP_DEFLATED) as z:
        z.writestr("[Content_Types].xml", CONTENT_TYPES)
        z.writestr("_rels/.rels", ROOT_RELS)
        z.writestr("xl/workbook.xml", WORKBOOK)
        z.writestr("xl/_rels/workbook.xml.rels", WORKBOOK_RELS)
        z.writestr("xl/styles.xml", styles)
        z.writestr("xl/worksheets/sheet1.xml", sheet)


def legacy_styles(definitions, references):
    fmts = "".join(f'<numFmt numFmtId="{i}" formatCode="{code}"/>' for i, code in definitions)
    xfs = "".join(f'<xf numFmtId="{i}" fontId="0" fillId="0" borderId="0" applyNumberFormat="1"/>' for i in references)
    return (f'<?xml version="1.0" encoding="UTF-8"?><styleSheet {NS}><numFmts count="{len(definitions)}">{fmts}</numFmts>'
            f'<cellXfs count="{len(references)}">{xfs}</cellXfs></styleSheet>')


def openpyxl_main(out):
    import openpyxl
    wb = openpyxl.Workbook()
    ws = wb.active
    ws.title = "Kiểm kho"
    ws.append(["Mã sản phẩm", "Mã vạch", "Tên", "Ngày", "Số lượng", "Công thức", "Giá", "Ghi chú"])
    ws.append([483, 8930000000060, "Hạt điều", datetime.datetime(2027, 10, 15), 2.5, '="Hộp"', 15000.0,
               "  có khoảng trắng "])
    ws.append([60, 8930000000060, "Ố", datetime.datetime(2027, 10, 15, 13, 45), 12, "=E2*2", "=42", True])
    ws.append([])
    ws.append(["x"])
    for row in (2, 3):
        ws.cell(row=row, column=1).number_format = "00000"
    ws.cell(row=2, column=4).number_format = "dd/mm/yyyy"
    ws.cell(row=3, column=4).number_format = "yyyy-mm-dd hh:mm"
    other = wb.create_sheet("Khác")
    other.append(["Không đọc sheet này"])
    wb.save(out)


def openpyxl_blank_first(out):
    import openpyxl
    wb = openpyxl.Workbook()
    ws = wb.active
    ws["A2"], ws["B2"] = "Mã", "SL"
    ws["A3"], ws["B3"] = "A1", 2
    wb.save(out)


def inline_legacy(out):
    sheet = (f'<?xml version="1.0" encoding="UTF-8"?><worksheet {NS}><sheetData>'
             '<row r="1"><c r="A1" t="inlineStr"><is><t>Mã</t></is></c>'
             '<c r="B1" t="inlineStr"><is><r><t xml:space="preserve">Số </t></r><r><t>lượng</t></r></is></c></row>'
             '<row r="2"><c r="A2" s="1"><v>483</v></c><c r="B2" s="2"><v>7</v></c></row>'
             '</sheetData></worksheet>')
    # Identifiers 5 and 7 reuse built-in numbers for formats of the workbook's own.
    handmade(out, sheet, legacy_styles([(5, "00000"), (7, "000")], [0, 5, 7, 14, 164]))


# One row per number format: the label, then a value shown with that format (see tst_kv_excel).
FORMAT_CASES = [
    ("dd/mm/yyyy", "46675"),
    ('[$-42A]d" tháng "m" năm "yyyy', "46675"),
    ("yyyy-mm-dd hh:mm", "46675.75"),
    ("Standard", "46675"),
    ('0" ngày"', "46675"),
    ("h:mm", "0.5"),
    ("mm:ss", "0.0104166666666667"),
    ("@", "5"),
    ("00000", "483"),
    ("0.00", "2.50"),
    ("General", "8930000000060"),
]


def formats(out):
    from xml.sax.saxutils import escape, quoteattr
    defs = "".join(f'<numFmt numFmtId="{164 + i}" formatCode={quoteattr(code)}/>' for i, (code, _) in enumerate(FORMAT_CASES))
    xfs = '<xf numFmtId="0"/>' + "".join(f'<xf numFmtId="{164 + i}" applyNumberFormat="1"/>' for i in range(len(FORMAT_CASES)))
    styles = (f'<?xml version="1.0" encoding="UTF-8"?><styleSheet {NS}><numFmts count="{len(FORMAT_CASES)}">{defs}</numFmts>'
              f'<cellXfs count="{len(FORMAT_CASES) + 1}">{xfs}</cellXfs></styleSheet>')
    rows = '<row r="1"><c r="A1" t="inlineStr"><is><t>Định dạng</t></is></c><c r="B1" t="inlineStr"><is><t>Giá trị</t></is></c></row>'
    for i, (code, value) in enumerate(FORMAT_CASES):
        r = i + 2
        rows += (f'<row r="{r}"><c r="A{r}" t="inlineStr"><is><t>{escape(code)}</t></is></c>'
                 f'<c r="B{r}" s="{i + 1}"><v>{value}</v></c></row>')
    handmade(out, f'<?xml version="1.0" encoding="UTF-8"?><worksheet {NS}><sheetData>{rows}</sheetData></worksheet>', styles)


def shared_formula(out):
    # A formula filled down: written in B2, named by index in B3 and B4 (as spreadsheet programs save it).
    rows = '<row r="1"><c r="A1" t="inlineStr"><is><t>SL</t></is></c><c r="B1" t="inlineStr"><is><t>Tổng</t></is></c></row>'
    for r in (2, 3, 4):
        f = ('<f t="shared" ref="B2:B4" si="0">A2*$C$1+SUM(A$2:A2)&amp;"A1"</f>' if r == 2 else '<f t="shared" si="0"/>')
        rows += f'<row r="{r}"><c r="A{r}"><v>{r}</v></c><c r="B{r}">{f}<v>{r * 10}</v></c></row>'
    handmade(out, f'<?xml version="1.0" encoding="UTF-8"?><worksheet {NS}><sheetData>{rows}</sheetData></worksheet>',
             legacy_styles([], [0]))


def bomb(out):
    with zipfile.ZipFile(out, "w", zipfile.ZIP_DEFLATED) as z:
        z.writestr("[Content_Types].xml", CONTENT_TYPES)
        z.writestr("_rels/.rels", ROOT_RELS)
        z.writestr("xl/workbook.xml", WORKBOOK)
        z.writestr("xl/_rels/workbook.xml.rels", WORKBOOK_RELS)
        # 80 MB of blanks inflate from well under 100 kB.
        z.writestr("xl/worksheets/sheet1.xml", b" " * (80 * 1024 * 1024))


def deep(out):
    nest = "<x>" * 5000 + "</x>" * 5000
    handmade(out, f'<?xml version="1.0"?><worksheet {NS}><sheetData>{nest}</sheetData></worksheet>',
             legacy_styles([], [0]))


def entities(out):
    dtd = ('<?xml version="1.0"?><!DOCTYPE worksheet [<!ENTITY a "aaaaaaaaaa">'
           '<!ENTITY b "&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;"><!ENTITY c "&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;">]>')
    handmade(out, dtd + f'<worksheet {NS}><sheetData><row r="1"><c r="A1" t="inlineStr"><is><t>&c;</t></is></c>'
             '</row></sheetData></worksheet>', legacy_styles([], [0]))


PURCHASE_HEADERS = ["Mã hàng", "Tên hàng", "ĐVT", "Số lượng", "Đơn giá nhập", "Số lô", "HSD", "Giá bán",
                    "Giá theo bảng giá — Giá Sỉ"]
PURCHASE_ROWS = [
    ["DU-COCA330", "Coca-Cola lon 330ml", "lon", 10, 100, "L-001", "31/12/2027", None, None],
    ["du-coca330", "Coca-Cola lon 330ml", "lon", 30, 200, "l 001", "31/12/2027", None, None],
    ["XX-999", "Robusta 250g cà phê hạt", "gói", 5, 70000, None, None, None, None],
    ["NEW-CACAO", "Bột cacao nguyên chất 500g", "gói", 6, 95000, None, None, 150000, 140000],
]


def purchase(out):
    # A supplier's purchase sheet: alias headers, a price-book column, two rows of one item and
    # batch to merge, a code of no item, a new item with its prices.
    import openpyxl
    wb = openpyxl.Workbook()
    ws = wb.active
    ws.append(PURCHASE_HEADERS)
    for row in PURCHASE_ROWS:
        ws.append(row)
    wb.save(out)


def purchase_bad(out):
    # The same sheet before the supplier mended it: a blank row, a quantity as text, a negative cost
    # and a sale price that is not a number among its good rows.
    import openpyxl
    wb = openpyxl.Workbook()
    ws = wb.active
    ws.append(PURCHASE_HEADERS)
    ws.append(PURCHASE_ROWS[0])
    ws.append([])
    ws.append(["CF-PHIN10", "Cà phê phin giấy", "hộp", "abc", 52000, None, None, None, None])
    ws.append(PURCHASE_ROWS[1])
    ws.append(PURCHASE_ROWS[2][:4] + [-70000] + PURCHASE_ROWS[2][5:])
    ws.append(PURCHASE_ROWS[3][:7] + ["150k", 140000])
    wb.save(out)


def read(path):
    import openpyxl
    ws = openpyxl.load_workbook(path).worksheets[0]
    rows = []
    for row in ws.iter_rows():
        rows.append([{"v": c.value, "t": c.data_type, "bold": bool(c.font and c.font.b)} for c in row])
    print(json.dumps({"title": ws.title, "rows": rows}, ensure_ascii=False, default=str))


STOCKTAKE_HEADERS = ["Mã sản phẩm", "Mã vạch", "Tên sản phẩm", "Thương hiệu", "Phân loại", "ĐVT", "Số lượng thực tế",
                     "Lô 1", "Hạn sử dụng 1", "Số lượng 1", "Lô 2", "Hạn sử dụng 2", "Số lượng 2"]


def stocktake(out):
    """A count as a storekeeper fills the template: a counted 0, a row found by its barcode with two
    batches (a real date cell, a typed date, a batch name holding a bar and a line break), an empty
    count and an unknown code."""
    import openpyxl
    wb = openpyxl.Workbook()
    ws = wb.active
    ws.append(STOCKTAKE_HEADERS)
    ws.append(["TH001", "", "Mì gói", "", "", "gói", 0])
    ws.append(["", "8936099900004", "Sữa tươi", "", "", "hộp", 9, "L|01\nA", datetime.datetime(2027, 10, 15), 4,
               "L02", "1/2/2028", None])
    ws.append(["TH003", "", "Dầu ăn", "", "", "chai", None])
    ws.append(["XX999", "", "Không có", "", "", "", 2])
    ws.cell(row=3, column=9).number_format = "dd/mm/yyyy"
    wb.save(out)


def stocktake_bad(out):
    """The third data row's count is text."""
    import openpyxl
    wb = openpyxl.Workbook()
    ws = wb.active
    ws.append(STOCKTAKE_HEADERS)
    ws.append(["TH001", "", "", "", "", "", 1])
    ws.append(["TH002", "", "", "", "", "", 2])
    ws.append(["TH003", "", "", "", "", "", "abc"])
    wb.save(out)


def delivery(out):
    """A supplier's delivery note for Kho Sala: headers under their other names, a row by the item's
    code, a carton by its pack barcode, a code of the supplier's own, a product the shop has never
    stocked (with its sale price and its price in the "Giá sỉ" book) and a batch with its expiry."""
    import openpyxl
    wb = openpyxl.Workbook()
    ws = wb.active
    ws.title = "Phiếu giao"
    ws.append(["Mã hàng", "Barcode", "Tên hàng", "Đơn vị", "Quantity", "Đơn giá", "Giá bán",
               "Giá theo bảng giá — Giá sỉ", "Số lô", "HSD"])
    ws.append(["BK-KD400", None, "Kẹo dừa Bến Tre 400g", "gói", 20, 25000, None, None, "KD2612",
               datetime.datetime(2027, 12, 31)])
    ws.append([None, 18936012300113, "Coca-Cola lon 330ml thùng 24", "thùng", 2, 150000, None, None, None, None])
    ws.append(["NCC-OL-07", None, "Trà ô long Bảo Lộc 200g", "gói", 10, 78000, None, None, None, None])
    ws.append(["BQ-BO300", 8936099900018, "Bánh quy bơ Đan Mạch 300g", "hộp", 12, 60000, 95000, 85000, None, None])
    ws.cell(row=2, column=10).number_format = "dd/mm/yyyy"
    ws.cell(row=3, column=2).number_format = "0"
    ws.cell(row=5, column=2).number_format = "0"
    wb.save(out)


def delivery_rows(out, rows):
    """A long delivery note of `rows` lines over the barcodes of the 500 products the sandbox adds for
    the benchmarks (each comes back in about 20 rows, with its own batches) and a row in 97 with a code
    of the supplier's own."""
    import openpyxl
    wb = openpyxl.Workbook(write_only=True)
    ws = wb.create_sheet("Phiếu giao")
    ws.append(["Mã hàng", "Mã vạch", "Tên hàng", "ĐVT", "Số lượng", "Đơn giá nhập", "Số lô", "HSD"])
    for i in range(rows):
        n = i % 500 + 1
        code, barcode = (None, 8938000000000 + n) if i % 97 else (f"NCC-{i:05d}", None)
        ws.append([code, barcode, f"Hàng thử SP{n:04d}", "gói", 1 + i % 7, 1000 + (i % 13) * 250, f"L{i % 3}",
                   f"31/12/{2027 + i % 2}"])
    wb.save(out)


def transfer_rows(out, rows):
    """A transfer sheet of `rows` lines over the barcodes of the 500 products the sandbox adds for the
    benchmarks, each product in about 20 rows."""
    import openpyxl
    wb = openpyxl.Workbook(write_only=True)
    ws = wb.create_sheet("Chuyển hàng")
    ws.append(["Mã hàng", "Mã vạch", "Tên hàng", "Số lượng"])
    for i in range(rows):
        n = i % 500 + 1
        ws.append([None, 8938000000000 + n, f"Hàng thử SP{n:04d}", 1 + i % 3])
    wb.save(out)


def shop(out, header, rows, wide=None):
    """A sheet as a shop keeps it: numbers stored as numbers next to numbers typed as texts, dates,
    blank rows (None), and `wide` a cell far to the right of every header, (row, column, value)."""
    import openpyxl
    wb = openpyxl.Workbook()
    ws = wb.active
    ws.append(header)
    for row in rows:
        ws.append(row or [])
    if wide:
        ws.cell(row=wide[0], column=wide[1], value=wide[2])
    wb.save(out)


D = datetime.datetime(2027, 10, 15)
SHOP = {
    "shop-transfer": (["Mã hàng", "Số lượng", "Lô", "Hạn sử dụng"],
                      [["A1", 1.234, "L1", D], ["A2", 2.125, None, None], None, ["A3", "1.000", None, None],
                       ["A4", "12,5", None, None], ["A5", 3, None, None]],
                      (7, 16384, "ghi chú lạc")),
    "shop-transfer-bad": (["Mã hàng", "Số lượng"],
                          [["A1", 1.234], None, ["A2", "12 gói"], ["A9", 1], ["A3", 0]], None),
    "shop-stocktake": (["Mã sản phẩm", "Số lượng thực tế", "Lô 1", "Hạn sử dụng 1", "Số lượng 1"],
                       [["A1", 1.5, None, None, None], ["A2", None, "L1", D, 2.125], None, ["A3", "1.000", None, None, None],
                        ["A4", 0, None, None, None]],
                       (3, 16384, 7)),
    "shop-stocktake-bad": (["Mã sản phẩm", "Số lượng thực tế", "Lô 1", "Hạn sử dụng 1", "Số lượng 1"],
                           [["A1", 1.5, None, None, None], ["A2", None, "L1", D, "12 gói"], None, ["A3", "mười", None, None, None]],
                           None),
    "shop-purchase": (["Mã hàng", "Tên hàng", "Số lượng", "Đơn giá nhập", "Giá bán"],
                      [["A1", "Trà", 1.234, 15000.5, 30000], None, ["A2", "Cà phê", "2.000", "12.500", 1.234]],
                      (4, 16384, "x")),
    "shop-purchase-bad": (["Mã hàng", "Tên hàng", "Số lượng", "Đơn giá nhập", "Giá bán"],
                          [["A1", "Trà", "2 hộp", 15000, None], None, ["X9", "Không có", 1, None, None],
                           ["A2", "Cà phê", 0, None, None], ["A3", "Bánh", 3, "mười", -5], ["X8", "Lạ", 1.5, 0, "0"]],
                          None),
}


if __name__ == "__main__":
    kind, path = sys.argv[1], sys.argv[2]
    if kind == "read":
        read(path)
    else:
        {"main": openpyxl_main, "blank-first": openpyxl_blank_first, "inline-legacy": inline_legacy, "formats": formats, "shared-formula": shared_formula,
         "bomb": bomb, "deep": deep, "entities": entities,
         "stocktake": stocktake, "stocktake-bad": stocktake_bad, "purchase": purchase, "purchase-bad": purchase_bad,
         "delivery": delivery, "delivery-10k": lambda path: delivery_rows(path, 10000),
         "delivery-120": lambda path: delivery_rows(path, 120),
         "transfer-10k": lambda path: transfer_rows(path, 10000),
         **{k: (lambda path, k=k: shop(path, *SHOP[k])) for k in SHOP}}[kind](path)
