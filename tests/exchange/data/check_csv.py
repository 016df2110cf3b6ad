# Compares the films and loans CSV files with the database, read through the sqlite3 shell.
# Usage: check_csv.py DB FILMS.CSV LOANS.CSV CODEC SEP HEADER(0/1) DECIMAL TITLE(0/1) ID,ID,...
import csv, io, json, subprocess, sys

db, films_path, loans_path, codec, sep, header, decimal, with_title, ids = sys.argv[1:10]
ids = [int(i) for i in ids.split(',')] if ids else []
COLUMNS = [("ID", 0), ("DateHeureMAJ", 0), ("TitreVF", 0), ("TitreVO", 0), ("Genre", 0), ("Pays", 0),
           ("Annee", 0), ("Duree", 0), ("Note", 0), ("Synopsis", 1), ("Acteurs", 2), ("Realisateurs", 2),
           ("Commentaires", 1), ("Support", 0), ("NombreSupport", 0), ("Edition", 0), ("Zone", 0),
           ("Langues", 0), ("SousTitres", 0), ("Audio", 0), ("Bonus", 1), ("EntreeType", 0),
           ("EntreeSource", 0), ("EntreeDate", 0), ("EntreePrix", 3), ("Sortie", 0), ("SortieType", 0),
           ("SortieDestinataire", 0), ("SortieDate", 0), ("SortiePrix", 3), ("PretEnCours", 0), ("FilmVu", 0),
           ("Reference", 0), ("BAChemin", 0), ("BAType", 0), ("MediaChemin", 0), ("MediaType", 0)]
HEADER = ["ID", "Date updated", "Title", "Original title", "Genre", "Countries", "Year", "Runtime", "Note",
          "Synopsis", "Actors", "Directors", "Comments", "Medias", "# of medias", "Edition", "Region",
          "Languages", "Subtitles", "Audio", "Features", "'In' : Type", "'In' : Source", "'In' : Date",
          "'In' : Price", "Mark as 'Out'", "'Out' : Type", "'Out' : Recipient", "'Out' : Date", "'Out' : Price",
          "Currently lend", "Movie seen", "Reference", "Link to trailer", "Type of path to trailer",
          "Path of media", "Type of path to media"]
LOAN_HEADER = ["ID", "Date updated", "Lent to", "Lent date", "Return date", "Movie ID"]

def dump(sql):
    out = subprocess.run(['sqlite3', '-json', db, sql], capture_output=True, text=True, check=True).stdout
    return json.loads(out) if out.strip() else []

def through(text):
    return text.encode(codec, errors='replace').decode(codec)

def field(row, name, kind):
    v = row[name]
    if kind == 3:
        return ('%.2f' % (v or 0)).replace('.', decimal)
    v = '' if v is None else str(v)
    if name in ('EntreeDate', 'SortieDate'):
        v = v[:10]
    v = v.replace('\f', ' ')
    if kind in (1, 2):
        v = v.replace('\r\n', '\r')  # one line break, not two
    if kind == 1:
        v = v.replace('\n', '\r')
    if kind == 2:
        v = v.replace('\n', ', ').replace('\r', ', ')
    return through(v)

errors = []
def read(path, width):
    data = open(path, 'rb').read()
    if data.startswith(b'\xef\xbb\xbf'):
        errors.append(path + ': BOM')
    if data and not data.endswith(b'\r\n'):
        errors.append(path + ': last line without CR LF')
    if any(data[i - 1:i] != b'\r' for i in range(len(data)) if data[i:i + 1] == b'\n'):
        errors.append(path + ': LF without CR')
    rows = list(csv.reader(io.StringIO(data.decode(codec), newline=''), delimiter=sep))
    for r in rows:
        if len(r) != width:
            errors.append('%s: %d fields' % (path, len(r)))
    return rows

films = {r['ID']: r for r in dump('SELECT * FROM films')}
rows = read(films_path, 37)
if header == '1':
    if rows[:1] != [HEADER]:
        errors.append('films header %r' % rows[:1])
    rows = rows[1:]
if [int(r[0]) for r in rows] != ids:
    errors.append('films order %s' % [r[0] for r in rows])
for r in rows:
    want = [field(films[int(r[0])], n, k) for n, k in COLUMNS]
    for (n, _), got, exp in zip(COLUMNS, r, want):
        if got != exp:
            errors.append('%s %s: %r != %r' % (r[0], n, got, exp))

width = 7 if with_title == '1' else 6
rows = read(loans_path, width)
if header == '1':
    if rows[:1] != [LOAN_HEADER + (['Title'] if with_title == '1' else [])]:
        errors.append('loans header %r' % rows[:1])
    rows = rows[1:]
loans = dump('SELECT * FROM emprunteurs ORDER BY ID')
want = [l for i in ids for l in loans if int(l['IDFilm']) == i]
expected = [[through(str(l[c])) for c in ("ID", "DateHeureMAJ", "Emprunteur", "DateEmprunt", "DateRetour", "IDFilm")]
            + ([field(films[int(l['IDFilm'])], 'TitreVF', 0)] if with_title == '1' else []) for l in want]
if rows != expected:
    errors.append('loans %r != %r' % (rows, expected))

print('\n'.join(errors) if errors else 'OK')
sys.exit(1 if errors else 0)
