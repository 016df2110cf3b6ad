# Compares the films and loans XML exchange files with the database, read through the sqlite3 shell.
# Usage: check_xml.py DB FILMS.XML LOANS.XML WITH_TITLE(0/1) ID,ID,...
import json, re, subprocess, sys
import xml.etree.ElementTree as ET

db, films_path, loans_path, with_title, ids = sys.argv[1:6]
ids = [int(i) for i in ids.split(',')] if ids else []
FILM = ["ID", "DateHeureMAJ", "TitreVF", "TitreVO", "Genre", "Pays", "Annee", "Duree", "Note", "Synopsis",
        "Acteurs", "Realisateurs", "Commentaires", "Support", "NombreSupport", "Edition", "Zone", "Langues",
        "SousTitres", "Audio", "Bonus", "EntreeType", "EntreeSource", "EntreePrix", "EntreeDate", "Sortie",
        "SortieType", "SortieDestinataire", "SortiePrix", "SortieDate", "PretEnCours", "FilmVu", "Reference",
        "BAType", "BAChemin", "MediaType", "MediaChemin"]
LOAN = ["ID", "DateHeureMAJ", "Emprunteur", "DateEmprunt", "DateRetour", "IDFilm"]
FORBIDDEN = re.compile('[^\t\n\r\u0020-\ud7ff\ue000-\ufffd\U00010000-\U0010ffff]')

def dump(sql):
    out = subprocess.run(['sqlite3', '-json', db, sql], capture_output=True, text=True, check=True).stdout
    return json.loads(out) if out.strip() else []

def expected(row, name):
    v = row[name]
    if name in ('EntreePrix', 'SortiePrix'):
        return '%.2f' % (v or 0)
    v = '' if v is None else str(v)
    if name in ('EntreeDate', 'SortieDate'):
        v = v[:10]
    if name in ('Acteurs', 'Realisateurs'):
        v = v.replace('\r\n', '\r').replace('\n', '\r')  # one line break, not two
    return FORBIDDEN.sub('', v)

errors = []
films = {r['ID']: r for r in dump('SELECT * FROM films')}
root = ET.parse(films_path).getroot()
if root.tag != 'Cinovaxel_Films':
    errors.append('films root ' + root.tag)
if [int(f.find('ID').text) for f in root] != ids:
    errors.append('films order %s' % [f.find('ID').text for f in root])
for f in root:
    if f.tag != 'Film' or [c.tag for c in f] != FILM:
        errors.append('film children %s' % [c.tag for c in f])
        continue
    row = films[int(f.find('ID').text)]
    for c in f:
        if (c.text or '') != expected(row, c.tag):
            errors.append('%s %s: %r != %r' % (row['ID'], c.tag, c.text, expected(row, c.tag)))

loans = dump('SELECT * FROM emprunteurs ORDER BY ID')
want = [l for i in ids for l in loans if int(l['IDFilm']) == i]
root = ET.parse(loans_path).getroot()
if root.tag != 'Cinovaxel_Emprunts':
    errors.append('loans root ' + root.tag)
if len(root) != len(want):
    errors.append('loans %d != %d' % (len(root), len(want)))
for e, l in zip(root, want):
    tags = LOAN + (['TitreVF'] if with_title == '1' else [])
    if e.tag != 'Emprunt' or [c.tag for c in e] != tags:
        errors.append('loan children %s' % [c.tag for c in e])
        continue
    values = [str(l[t]) for t in LOAN]
    if with_title == '1':
        values.append(FORBIDDEN.sub('', films[int(l['IDFilm'])]['TitreVF']))
    if [c.text or '' for c in e] != values:
        errors.append('loan %r != %r' % ([c.text for c in e], values))

print('\n'.join(errors) if errors else 'OK')
sys.exit(1 if errors else 0)
