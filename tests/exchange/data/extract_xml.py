# Prints chosen children of each element of an XML exchange file, one element a line, tab between.
# Usage: extract_xml.py FILE CHILD [CHILD...]
import sys
import xml.etree.ElementTree as ET

for e in ET.parse(sys.argv[1]).getroot():
    print('\t'.join((e.findtext(c) or '') for c in sys.argv[2:]))
