<?php
// The site's publishing API: the program sends the films here, one request per service.
error_reporting(0);
ini_set('display_errors', '0');

require_once(__DIR__ . "/rest.inc.php");
require_once(__DIR__ . "/json.inc.php");
require_once(__DIR__ . "/../include/config.inc.php");

class API extends REST
{
    public $data = "";
    private $cfg = null;
    private $db = null;
    private $services = array("check_server", "check_code", "get_config", "create_poster_directory",
        "get_movie_list", "create_table", "update_publishing_date", "publish");

    private static $columns = array(
        "DateHeureMAJ", "TitreVF", "TitreVO", "Genre", "Pays", "Annee", "Duree", "Note", "Synopsis", "Acteurs",
        "Realisateurs", "Commentaires", "Support", "NombreSupport", "Edition", "Zone", "Langues", "SousTitres",
        "Audio", "Bonus", "EntreeType", "EntreeSource", "EntreeDate", "EntreePrix", "Sortie", "SortieType",
        "SortieDestinataire", "SortieDate", "SortiePrix", "PretEnCours", "FilmVu", "Reference", "BAChemin", "BAType",
        "MediaChemin", "MediaType");

    // What an empty value of a typed column is stored as on a MySQL server, whose strict mode refuses ''.
    private static $mysqlEmpty = array("DateHeureMAJ" => "0000-00-00 00:00:00", "Duree" => "0", "Note" => "0",
        "NombreSupport" => "0", "EntreeDate" => "0000-00-00", "EntreePrix" => "0", "SortieDate" => "0000-00-00",
        "SortiePrix" => "0");

    // The link columns and the column that says a link is a web address.
    private static $links = array("BAChemin" => "BAType", "MediaChemin" => "MediaType");

    public function __construct()
    {
        parent::__construct();
        $this->cfg = new CONFIG();
        $this->dbConnect();
    }

    private function isSQLite()
    {
        return $this->cfg->DB_TYPE == "sqlite";
    }

    // A name from the configuration that must stay one plain entry of the site folder.
    private static function plainName($name)
    {
        return is_string($name) && $name !== "" && $name !== "." && $name !== ".."
            && strpbrk($name, "/\\\0") === false;
    }

    // Links come from imports and lookups: a web link is kept only as an http or https address.
    private static function webAddress($text)
    {
        $text = trim((string)$text);
        $scheme = strtolower((string)parse_url($text, PHP_URL_SCHEME));
        return ($scheme === "http" || $scheme === "https") && (string)parse_url($text, PHP_URL_HOST) !== "";
    }

    private function dbConnect()
    {
        try {
            if ($this->isSQLite()) {
                if (!self::plainName($this->cfg->DB_NAME)) {
                    throw new Exception("invalid database name");
                }
                $this->db = new PDO("sqlite:" . __DIR__ . "/../include/" . $this->cfg->DB_NAME . ".sqlite3");
            } else {
                $this->db = new PDO("mysql:host=" . $this->cfg->DB_SERVER . ";dbname=" . $this->cfg->DB_NAME
                    . ";charset=utf8mb4", $this->cfg->DB_USER, $this->cfg->DB_PASSWORD);
                $this->db->exec("SET NAMES utf8mb4");
            }
            $this->db->setAttribute(PDO::ATTR_ERRMODE, PDO::ERRMODE_EXCEPTION);
        } catch (Throwable $e) {
            error_log("Cinovaxel API: database connection failed: " . $e->getMessage());
            $this->response($this->json(array("error_msg" => "Database connection failed")), 412);
        }
    }

    private function table()
    {
        if ($this->isSQLite()) {
            return '"' . str_replace('"', '""', $this->cfg->DB_TABLE) . '"';
        }
        return '`' . str_replace('`', '``', $this->cfg->DB_TABLE) . '`';
    }

    private function postersFolder()
    {
        $dir = $this->cfg->POSTERS_DIRECTORY;
        if (!self::plainName($dir)) {
            return null;
        }
        return __DIR__ . "/../" . $dir;
    }

    public function processApi()
    {
        $rquest = isset($_GET['rquest']) && is_string($_GET['rquest']) ? $_GET['rquest'] : "";
        $func = strtolower(trim(str_replace("/", "", $rquest)));
        if (in_array($func, $this->services, true)) {
            $this->$func();
        }
        $this->response('', 404);
    }

    private function field($name)
    {
        return (isset($this->_request[$name]) && is_string($this->_request[$name])) ? $this->_request[$name] : null;
    }

    private function has($name)
    {
        return array_key_exists($name, $this->_request);
    }

    private function dbError($code, $e)
    {
        $info = ($e instanceof PDOException && isset($e->errorInfo[2])) ? $e->errorInfo[2] : "database error";
        $this->response($this->json(array("error_code" => $code, "error_msg" => $info)), 424);
    }

    private function check_server()
    {
        // The list page shortens long lists of names with the multibyte string functions.
        if (!extension_loaded("mbstring")) {
            $this->response($this->json(array("error_msg" => "The PHP extension mbstring is missing on the web server")),
                412);
        }
        $this->response($this->json(array("status" => "OK")), 200);
    }

    // Called as a service: an empty answer when the code is right.
    private function check_code()
    {
        $this->check_access();
        exit;
    }

    private function check_access()
    {
        if ($this->get_request_method() != "POST") {
            $this->response($this->json(array("error_code" => "100")), 401);
        }
        $code = $this->field("code");
        if ($code === null || $code === "" || $code === "0") {
            $this->response($this->json(array("error_code" => "101")), 401);
        }
        // Each wrong code of an address makes it wait longer before its next code is judged, and the whole
        // site judges only so many wrong codes a minute. A code that must wait is not judged and is answered
        // at once from a plain read: it holds no worker, takes no write lock and changes nothing on disk, so a
        // flood of them never slows the visitors' pages.
        $rows = $this->access_rows(false);
        $wait = self::access_wait($rows, self::now_ms());
        if ($wait === 0) {
            $wait = $this->judge_code($code, $rows[4]);
        }
        if ($wait === null) {
            $this->response($this->json(array("error_msg" => "Access attempts can't be recorded on this site")),
                503);
        }
        if ($wait > 0) {
            $this->refuse_for($wait);
        }
    }

    private function refuse_for($wait)
    {
        header("Retry-After: " . max(1, (int)ceil($wait / 1000)));
        $this->response('', 429);
    }

    // Milliseconds an address waits after its first wrong code, doubled by each further one up to the last.
    const FAILURE_DELAY = 100;
    const FAILURE_DELAY_MAX = 10000;
    // Failures older than this many milliseconds are forgotten, and their rows removed.
    const FAILURE_MEMORY = 3600000;
    // Wrong codes the whole site judges in a window, whatever their addresses: guesses spread over many
    // addresses get two a second at most.
    const SITE_FAILURES = 120;
    const SITE_WINDOW = 60000;
    // The row that counts the site's failures; no client address looks like it.
    const SITE_ROW = "*";

    private static function now_ms()
    {
        return (int)floor(microtime(true) * 1000);
    }

    private function failures_table()
    {
        $name = $this->cfg->DB_TABLE . "_acces";
        if ($this->isSQLite()) {
            return '"' . str_replace('"', '""', $name) . '"';
        }
        return '`' . str_replace('`', '``', $name) . '`';
    }

    private function client_address()
    {
        return isset($_SERVER['REMOTE_ADDR']) ? (string)$_SERVER['REMOTE_ADDR'] : "";
    }

    // array(address failures, its last failure, site failures, start of the site's window, whether the site's row
    // was there). With $lock, inside a transaction, the rows stay locked until it ends. No table yet reads as no
    // failure.
    private function access_rows($lock)
    {
        $rows = array(0, 0, 0, 0, false);
        try {
            $stmt = $this->db->prepare("SELECT adresse, echecs, dernier FROM " . $this->failures_table()
                . " WHERE adresse IN (?, ?)" . ($lock && !$this->isSQLite() ? " FOR UPDATE" : ""));
            $stmt->execute(array(self::SITE_ROW, $this->client_address()));
            while ($row = $stmt->fetch(PDO::FETCH_NUM)) {
                $offset = ($row[0] === self::SITE_ROW) ? 2 : 0;
                if ($offset === 2) {
                    $rows[4] = true;
                }
                $rows[$offset] = (int)$row[1];
                $rows[$offset + 1] = (int)$row[2];
            }
            $stmt->closeCursor();
        } catch (Throwable $e) {
            if ($lock) {
                throw $e;
            }
        }
        return $rows;
    }

    // Milliseconds before a code may be judged: the address's own wait or the end of the site's full window.
    private static function access_wait($rows, $now)
    {
        list($failures, $last, $siteFailures, $siteStart) = $rows;
        $wait = 0;
        if ($failures > 0 && $now - $last <= self::FAILURE_MEMORY) {
            $delay = min(self::FAILURE_DELAY_MAX, self::FAILURE_DELAY * pow(2, min($failures, 20) - 1));
            $wait = max($wait, $last + (int)$delay - $now);
        }
        if ($siteFailures >= self::SITE_FAILURES && $now - $siteStart < self::SITE_WINDOW) {
            $wait = max($wait, $siteStart + self::SITE_WINDOW - $now);
        }
        return (int)$wait;
    }

    private function create_failures_table()
    {
        $table = $this->failures_table();
        if ($this->isSQLite()) {
            $this->db->exec("CREATE TABLE IF NOT EXISTS " . $table
                . " (adresse varchar(64) PRIMARY KEY NOT NULL, echecs integer NOT NULL, dernier integer NOT NULL)");
            $this->db->prepare("INSERT OR IGNORE INTO " . $table . " VALUES (?, 0, 0)")->execute(array(self::SITE_ROW));
        } else {
            $this->db->exec("CREATE TABLE IF NOT EXISTS " . $table . " (`adresse` varchar(64) NOT NULL, "
                . "`echecs` int(11) NOT NULL, `dernier` bigint(20) NOT NULL, PRIMARY KEY (`adresse`)) "
                . "ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci");
            $this->db->prepare("INSERT IGNORE INTO " . $table . " VALUES (?, 0, 0)")->execute(array(self::SITE_ROW));
        }
    }

    // Judges the code where no other check runs, against the counts the checks before it left: the wait is read,
    // and the failure counted, under the counter's lock. The failure is written before the code is compared and
    // taken back when the code is right, so that a counter that can't be written refuses every code alike
    // (null) and never lets one be judged uncounted. Returns 0 for a right code, the wait it must still have,
    // or exits with the answer to a wrong one. $ready: the table and its site row are known to be there already.
    private function judge_code($code, $ready)
    {
        $table = $this->failures_table();
        $address = $this->client_address();
        $sqlite = $this->isSQLite();
        $right = false;
        try {
            // A MySQL server ends a transaction at a CREATE TABLE: the table is made before it begins.
            for ($try = 1;; ++$try) {
                try {
                    if ($sqlite) {
                        $this->db->exec("BEGIN IMMEDIATE");
                        if (!$ready) {
                            $this->create_failures_table();
                        }
                    } else {
                        if (!$ready) {
                            $this->create_failures_table();
                        }
                        $this->db->beginTransaction();
                    }
                    $rows = $this->access_rows(true);
                    $now = self::now_ms();
                    $wait = self::access_wait($rows, $now);
                    if ($wait > 0) {
                        $this->rollback();
                        return $wait;
                    }
                    list($failures, $last, $siteFailures, $siteStart) = $rows;
                    $site = ($now - $siteStart < self::SITE_WINDOW) ? array($siteFailures + 1, $siteStart)
                        : array(1, $now);
                    $this->db->prepare("UPDATE " . $table . " SET echecs = ?, dernier = ? WHERE adresse = ?")
                        ->execute(array($site[0], $site[1], self::SITE_ROW));
                    $mine = ($failures > 0 && $now - $last <= self::FAILURE_MEMORY) ? $failures + 1 : 1;
                    $this->db->prepare("REPLACE INTO " . $table . " (adresse, echecs, dernier) VALUES (?, ?, ?)")
                        ->execute(array($address, $mine, $now));
                    $this->db->prepare("DELETE FROM " . $table . " WHERE adresse <> ? AND dernier < ?")
                        ->execute(array(self::SITE_ROW, $now - self::FAILURE_MEMORY));
                    $right = hash_equals((string)$this->cfg->API_ACCESS_CODE, $code);
                    if ($right) {
                        $this->rollback();
                    } elseif ($sqlite) {
                        $this->db->exec("COMMIT");
                    } else {
                        $this->db->commit();
                    }
                    break;
                } catch (PDOException $e) {
                    $this->rollback();
                    // InnoDB may end one of several checks as a deadlock: it only has to run again.
                    if ($sqlite || $try >= 5 || !isset($e->errorInfo[1]) || (int)$e->errorInfo[1] !== 1213) {
                        throw $e;
                    }
                }
            }
        } catch (Throwable $e) {
            $this->rollback();
            error_log("Cinovaxel API: access attempt not recorded: " . $e->getMessage());
            return null;
        }
        if (!$right) {
            $this->response($this->json(array("error_code" => "102")), 401);
        }
        if ($failures > 0) {
            $this->forget_access_failures();
        }
        return 0;
    }

    private function rollback()
    {
        try {
            if ($this->isSQLite()) {
                $this->db->exec("ROLLBACK");
            } elseif ($this->db->inTransaction()) {
                $this->db->rollBack();
            }
        } catch (Throwable $e) {
            // no transaction left to end
        }
    }

    private function forget_access_failures()
    {
        try {
            $this->db->prepare("DELETE FROM " . $this->failures_table() . " WHERE adresse = ?")
                ->execute(array($this->client_address()));
        } catch (Throwable $e) {
            error_log("Cinovaxel API: access failures not cleared: " . $e->getMessage());
        }
    }

    private function get_config()
    {
        $this->check_access();
        $this->response($this->json(array("status" => "OK", "API_VERSION" => $this->cfg->API_VERSION,
            "POSTERS_DIRECTORY" => $this->cfg->POSTERS_DIRECTORY, "DB_TABLE" => $this->cfg->DB_TABLE,
            "PHP_VERSION" => PHP_VERSION)), 200);
    }

    private function create_poster_directory()
    {
        $this->check_access();
        $dir = $this->postersFolder();
        if ($dir === null || (!is_dir($dir) && !@mkdir($dir, 0755))) {
            $this->response($this->json(array("error_code" => "201")), 424);
        }
        if ($this->has("forceCHMOD")) {
            @chmod($dir, 0755);
        }
        $this->response($this->json(array("status" => "OK")), 200);
    }

    private function get_movie_list()
    {
        $this->check_access();
        try {
            $stmt = $this->db->query("SELECT ID, DateHeureMAJ FROM " . $this->table());
            $result = array("status" => "OK");
            while ($row = $stmt->fetch(PDO::FETCH_NUM)) {
                $result[(string)$row[0]] = (string)$row[1];
            }
            $stmt->closeCursor();
        } catch (Throwable $e) {
            $this->response($this->json(array("error_code" => "500")), 500);
        }
        $this->response($this->json($result), 200);
    }

    private function create_table()
    {
        $this->check_access();
        if ($this->isSQLite()) {
            $this->create_table_sqlite();
        } else {
            $this->create_table_mysql();
        }
    }

    private static function columnTypes()
    {
        return array(
            "TitreVF" => "varchar(255) NOT NULL DEFAULT ''", "TitreVO" => "varchar(255) DEFAULT ''",
            "Genre" => "varchar(50) DEFAULT ''", "Pays" => "varchar(255) DEFAULT ''", "Annee" => "varchar(10) DEFAULT ''",
            "Duree" => "int(11) DEFAULT '0'", "Note" => "int(11) DEFAULT '0'", "Synopsis" => "text",
            "Acteurs" => "text", "Realisateurs" => "text", "Commentaires" => "text", "Support" => "varchar(50) DEFAULT ''",
            "NombreSupport" => "int(11) DEFAULT '0'", "Edition" => "varchar(255) DEFAULT ''",
            "Zone" => "varchar(10) DEFAULT ''", "Langues" => "varchar(255) DEFAULT ''",
            "SousTitres" => "varchar(255) DEFAULT ''", "Audio" => "varchar(255) DEFAULT ''", "Bonus" => "text",
            "EntreeType" => "varchar(255) DEFAULT ''", "EntreeSource" => "varchar(255) DEFAULT ''",
            "EntreeDate" => "date DEFAULT '0000-00-00'", "EntreePrix" => "float DEFAULT '0'",
            "Sortie" => "varchar(10) DEFAULT ''", "SortieType" => "varchar(255) DEFAULT ''",
            "SortieDestinataire" => "varchar(255) DEFAULT ''", "SortieDate" => "date DEFAULT '0000-00-00'",
            "SortiePrix" => "float DEFAULT '0'", "PretEnCours" => "varchar(10) DEFAULT ''",
            "FilmVu" => "varchar(5) DEFAULT 'NON'", "Reference" => "varchar(255) DEFAULT ''",
            "BAChemin" => "varchar(255) DEFAULT ''", "BAType" => "varchar(10) DEFAULT ''",
            "MediaChemin" => "varchar(255) DEFAULT ''", "MediaType" => "varchar(10) DEFAULT ''");
    }

    private function create_table_sqlite()
    {
        $cols = array("ID integer PRIMARY KEY NOT NULL", "DateHeureMAJ TimeStamp NOT NULL DEFAULT '0000-00-00 00:00:00'");
        foreach (self::columnTypes() as $name => $type) {
            $cols[] = $name . " " . $type;
        }
        try {
            $this->db->exec("CREATE TABLE IF NOT EXISTS " . $this->table() . " (" . implode(", ", $cols) . ")");
            $this->db->exec("CREATE INDEX IF NOT EXISTS films_idx ON " . $this->table() . " (TitreVF ASC)");
        } catch (Throwable $e) {
            $this->response($this->json(array("status" => "KO")), 200);
        }
        $this->response($this->json(array("status" => "OK")), 200);
    }

    private function create_table_mysql()
    {
        $cols = array("`ID` bigint(20) NOT NULL", "`DateHeureMAJ` datetime NOT NULL DEFAULT '0000-00-00 00:00:00'");
        foreach (self::columnTypes() as $name => $type) {
            $type = str_replace(" NOT NULL", "", $type);
            if (strpos($type, "text") !== 0) {
                $type = preg_replace('/^(\S+)/', '$1 NOT NULL', $type);
            }
            $cols[] = "`" . $name . "` " . $type;
        }
        $cols[] = "PRIMARY KEY (`ID`)";
        $cols[] = "KEY `TitreVF` (`TitreVF`)";
        try {
            $this->db->exec("CREATE TABLE IF NOT EXISTS " . $this->table() . " (" . implode(", ", $cols)
                . ") ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci");
        } catch (Throwable $e) {
            $this->dbError("200", $e);
        }
        $this->response($this->json(array("status" => "OK")), 200);
    }

    private function update_publishing_date()
    {
        $this->check_access();
        $file = __DIR__ . "/../update.txt";
        $fp = @fopen($file, "w");
        if ($fp === false) {
            $this->response($this->json(array("error_code" => "400")), 424);
        }
        $text = (string)$this->field("DateMAJ");
        $written = @fwrite($fp, $text);
        @fclose($fp);
        if ($written === false || $written !== strlen($text)) {
            $this->response($this->json(array("error_code" => "401")), 424);
        }
        $this->response($this->json(array("status" => "OK")), 200);
    }

    private function publish()
    {
        $this->check_access();
        if ($this->has("ForceUpdate")) {
            $this->empty_poster_directory();
        }
        $action = $this->field("ACTION");
        if ($action === "ADD" || $action === "UPDATE" || $action === "DELETE") {
            $id = $this->field("ID");
            if ($id === null || !preg_match('/^[0-9]{1,18}$/', $id)) {
                $this->response($this->json(array("error_code" => ($action === "DELETE") ? "500" : "300",
                    "error_msg" => "invalid ID")), 424);
            }
            if ($action === "ADD") {
                $this->add_record($id, false);
            } elseif ($action === "UPDATE") {
                $this->add_record($id, true);
            } else {
                $this->del_record($id);
            }
        }
        $this->response($this->json(array("action" => $this->field("ACTION"), "TitreVF" => $this->field("TitreVF"),
            "ID" => $this->field("ID"))), 200);
    }

    private function posterFile($id)
    {
        $dir = $this->postersFolder();
        return ($dir === null) ? null : $dir . "/" . sprintf("Cinovaxel_%05d.jpg", (int)$id);
    }

    private function empty_poster_directory()
    {
        $dir = $this->postersFolder();
        if ($dir === null) {
            return;
        }
        foreach (glob($dir . "/Cinovaxel*.jpg") ?: array() as $file) {
            @unlink($file);
        }
    }

    private function del_record($id)
    {
        try {
            $stmt = $this->db->prepare("DELETE FROM " . $this->table() . " WHERE ID = ?");
            $stmt->execute(array($id));
        } catch (Throwable $e) {
            $this->dbError("500", $e);
        }
        $poster = $this->posterFile($id);
        if ($poster !== null && is_file($poster)) {
            @unlink($poster);
        }
    }

    // An update replaces the row in one transaction: a failed insert keeps the old row and poster.
    private function add_record($id, $replace)
    {
        $values = array($id);
        foreach (self::$columns as $col) {
            $v = $this->field($col);
            $v = ($v === null) ? "" : $v;
            if (isset(self::$links[$col]) && strcasecmp((string)$this->field(self::$links[$col]), "URL") == 0
                && !self::webAddress($v)) {
                $v = "";
            }
            if ($v === "" && !$this->isSQLite() && isset(self::$mysqlEmpty[$col])) {
                $v = self::$mysqlEmpty[$col];
            }
            $values[] = $v;
        }
        try {
            $this->db->beginTransaction();
            if ($replace) {
                $del = $this->db->prepare("DELETE FROM " . $this->table() . " WHERE ID = ?");
                $del->execute(array($id));
            }
            $stmt = $this->db->prepare("INSERT INTO " . $this->table() . " (ID, " . implode(", ", self::$columns)
                . ") VALUES (" . implode(", ", array_fill(0, count($values), "?")) . ")");
            $stmt->execute($values);
            $this->db->commit();
        } catch (Throwable $e) {
            if ($this->db->inTransaction()) {
                $this->db->rollBack();
            }
            $this->dbError("300", $e);
        }
        $this->add_poster($id, $replace);
    }

    private function add_poster($id, $replace)
    {
        $poster = $this->posterFile($id);
        if (!$this->has("Affiche")) {
            if ($replace && $poster !== null && is_file($poster)) {
                @unlink($poster);
            }
            return;
        }
        $bytes = base64_decode((string)$this->field("Affiche"), true);
        if ($poster === null || $bytes === false) {
            $this->response($this->json(array("error_code" => "302")), 424);
        }
        $temp = @tempnam(dirname($poster), "cvx");
        $fp = ($temp === false) ? false : @fopen($temp, "wb");
        if ($fp === false) {
            if ($temp !== false) {
                @unlink($temp);
            }
            $this->response($this->json(array("error_code" => "301")), 424);
        }
        $written = @fwrite($fp, $bytes);
        $closed = @fclose($fp);
        if ($written === false || $written !== strlen($bytes) || !$closed || !@rename($temp, $poster)) {
            @unlink($temp);
            $this->response($this->json(array("error_code" => "302")), 424);
        }
        @chmod($poster, 0644);
    }

    private function json($data)
    {
        $json = new Services_JSON();
        return $json->encode($data);
    }
}

$api = new API;
$api->processApi();
