# Compares an NFO file with a reference written by hand: the same elements, in the same order, with
# the same texts (whitespace between elements ignored).
# Usage: check_nfo.py REFERENCE.nfo ACTUAL.nfo THUMB_NAME
import sys
import xml.etree.ElementTree as ET

def walk(e, out):
    text = e.text if len(e) == 0 else None
    out.append((e.tag, text or '' if text is not None else None))
    for c in e:
        walk(c, out)
    return out

ref = ET.parse(sys.argv[1]).getroot()
for t in ref.iter('thumb'):
    if t.text == 'NAME.tbn':
        t.text = sys.argv[3] + '.tbn'
want = walk(ref, [])
got = walk(ET.parse(sys.argv[2]).getroot(), [])
if want != got:
    for i, (w, g) in enumerate(zip(want + [None] * len(got), got + [None] * len(want))):
        if w != g:
            print('element %d: %r != %r' % (i, g, w))
            break
    sys.exit(1)
print('OK')
