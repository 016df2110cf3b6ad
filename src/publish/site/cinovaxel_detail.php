<!DOCTYPE html>
<?php
error_reporting(0);
ini_set('display_errors', '0');
require(__DIR__ . "/include/params.inc.php");
require(__DIR__ . "/include/config.inc.php");

function h($text)
{
    return htmlspecialchars((string)$text, ENT_QUOTES | ENT_SUBSTITUTE, 'UTF-8');
}

// Stored line breaks are CR; each becomes a visible break, the text itself stays text.
function lines_html($text)
{
    return str_replace(array("\r\n", "\n", "\r"), "<br>", h($text));
}

// Trailer and media addresses come from imports and lookups: only a web address becomes a link.
function web_address($text)
{
    $text = trim((string)$text);
    $scheme = strtolower((string)parse_url($text, PHP_URL_SCHEME));
    return ($scheme === "http" || $scheme === "https") && (string)parse_url($text, PHP_URL_HOST) !== "";
}

function names($text)
{
    return h(str_replace("\r", ", ", (string)$text));
}

$cfg = new CONFIG();
try {
    if ($cfg->DB_TYPE == "sqlite") {
        if (!is_string($cfg->DB_NAME) || $cfg->DB_NAME === "" || strpbrk($cfg->DB_NAME, "/\\\0") !== false
            || $cfg->DB_NAME === "." || $cfg->DB_NAME === "..") {
            throw new Exception("invalid database name");
        }
        $db = new PDO("sqlite:" . __DIR__ . "/include/" . $cfg->DB_NAME . ".sqlite3");
    } else {
        $db = new PDO("mysql:host=" . $cfg->DB_SERVER . ";dbname=" . $cfg->DB_NAME . ";charset=utf8mb4",
            $cfg->DB_USER, $cfg->DB_PASSWORD);
        $db->exec("SET NAMES utf8mb4");
    }
    $db->setAttribute(PDO::ATTR_ERRMODE, PDO::ERRMODE_EXCEPTION);
} catch (Throwable $e) {
    error_log("Cinovaxel site: database connection failed: " . $e->getMessage());
    die("Erreur : " . h("the database cannot be reached"));
}
if ($cfg->DB_TYPE == "sqlite") {
    $table = '"' . str_replace('"', '""', $cfg->DB_TABLE) . '"';
} else {
    $table = '`' . str_replace('`', '``', $cfg->DB_TABLE) . '`';
}

$id = (isset($_GET['id']) && is_string($_GET['id'])) ? $_GET['id'] : "-1";
try {
    $stmt = $db->prepare("SELECT * FROM " . $table . " WHERE ID = ?");
    $stmt->execute(array($id));
    $film = $stmt->fetch(PDO::FETCH_ASSOC);
    $stmt->closeCursor();
} catch (Throwable $e) {
    error_log("Cinovaxel site: " . $e->getMessage());
    die("Erreur : " . h("the film cannot be read"));
}
$poster = "";
if ($film) {
    $dir = (string)$cfg->POSTERS_DIRECTORY;
    $name = $dir . "/" . sprintf("Cinovaxel_%05d.jpg", (int)$film['ID']);
    if ($dir !== "" && strpos($dir, "..") === false && is_file(__DIR__ . "/" . $name)) {
        $poster = $name;
    }
}

function side_block($kind, $title, $html)
{
    return '<div class="alert ' . $kind . '"><h4>' . h($title) . '</h4>' . $html . '</div>';
}
?>
<html lang="en">
<head>
<meta charset="utf-8">
<meta http-equiv="Content-Type" content="text/html; charset=utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1.0">
<title><?php echo h($window_title); ?></title>
<link href="css/bootstrap.min.css" rel="stylesheet">
<link href="css/cinovaxel.css" rel="stylesheet">
<link href="css/bootstrap-glyphicons.css" rel="stylesheet">
</head>
<body>
<div class="container">
<?php if ($show_title) { ?>
<div class="jumbotron text-center"><h1><a class="text-info" href="javascript:history.back()"><?php echo h($title_label); ?></a></h1></div>
<?php } else { ?>
<a href="javascript:history.back()"><img class="img-responsive img-center" src="img/top.png" alt="top"></a>
<?php } ?>
<nav class="navbar navbar-default" role="navigation">
<div class="navbar-header">
<button type="button" class="navbar-toggle" data-toggle="collapse" data-target=".navbar-cvx-collapse"><span class="sr-only">Navigation</span><span class="icon-bar"></span><span class="icon-bar"></span><span class="icon-bar"></span></button>
<a class="navbar-brand" href="index.php"><?php echo h($navbar_title); ?></a>
</div>
<div class="collapse navbar-collapse navbar-cvx-collapse">
<ul class="nav navbar-nav">
<li><a href="javascript:history.back()"><?php echo h($navbar_active_title); ?></a></li>
<li class="active"><a href="#"><?php echo h($navbar_detail_title); ?></a></li>
</ul>
</div>
</nav>
<?php if ($film) { ?>
<script>document.title = document.title + " - " + <?php echo json_encode((string)$film['TitreVF'], JSON_HEX_TAG | JSON_HEX_AMP | JSON_HEX_APOS | JSON_HEX_QUOT | JSON_INVALID_UTF8_SUBSTITUTE); ?>;</script>
<div class="row text-center">
<?php if ($poster !== "") { ?>
<div class="col-12 col-sm-12 col-lg-3"><img class="img-responsive img-center" src="<?php echo h($poster); ?>" alt="Affiche"></div>
<?php } ?>
<div class="col-12 col-sm-12 col-lg-9">
<h4 id="titre"><?php echo h($film['TitreVF']); ?></h4>
<h4 class="muted text-muted"><?php echo h($film['TitreVO']); ?></h4>
<h5 class="text-warning"><?php echo h($film['Genre']); ?></h5>
<h5 class="text-success"><?php echo h($film['Annee']) . " - " . h($film['Duree']) . " mn - " . h($film['Pays']); ?></h5>
<img src="img/note<?php echo (int)$film['Note']; ?>.png" alt="Note <?php echo (int)$film['Note']; ?>">
<p>
<?php if ($film['BAType'] == "URL" && web_address($film['BAChemin'])) { ?>
<a class="btn-cvx btn-mini" href="<?php echo h($film['BAChemin']); ?>"><span class="glyphicon glyphicon-film"></span> <?php echo h($show_trailer); ?></a>
<?php } ?>
<?php if ($film['MediaType'] == "URL" && web_address($film['MediaChemin'])) { ?>
<a class="btn-cvx btn-mini" href="<?php echo h($film['MediaChemin']); ?>"><span class="glyphicon glyphicon-file"></span> <?php echo h($show_media); ?></a>
<?php } ?>
</p>
</div>
</div>
<div class="row">
<div class="col-12 col-sm-12 col-lg-8">
<p><strong class="text-info"><?php echo h($field_labels["Realisateurs"]); ?> : </strong><span class="muted text-muted" id="realisateurs"><?php echo names($film['Realisateurs']); ?></span></p>
<p><strong class="text-info"><?php echo h($field_labels["Acteurs"]); ?> : </strong><span class="muted text-muted" id="acteurs"><?php echo names($film['Acteurs']); ?></span></p>
<p><strong class="text-info"><?php echo h($field_labels["Synopsis"]); ?> : </strong><br><span class="muted text-muted" id="synopsis"><?php echo lines_html($film['Synopsis']); ?></span></p>
<?php if ($show_features) { ?>
<p><strong class="text-info"><?php echo h($field_labels["Bonus"]); ?> : </strong><br><span class="muted text-muted" id="bonus"><?php echo lines_html($film['Bonus']); ?></span></p>
<?php } ?>
<?php if ($show_comments) { ?>
<p><strong class="text-info"><?php echo h($field_labels["Commentaires"]); ?> : </strong><br><span class="muted text-muted" id="commentaires"><?php echo lines_html($film['Commentaires']); ?></span></p>
<?php } ?>
</div>
<div class="col-12 col-sm-12 col-lg-4">
<?php if ($show_media_infos) {
    $info = "";
    foreach (array("Reference", "Support", "Edition", "Zone", "", "Langues", "SousTitres", "Audio") as $col) {
        $info .= ($col === "") ? "<br>" : "<strong>" . h($field_labels[$col]) . " : </strong>" . h($film[$col]) . "<br>";
    }
    echo side_block("alert-warning alert-block", $media_informations, $info);
} ?>
<?php if ($show_favorites_detail) {
    $links = "<ul>";
    foreach ($favorites as $label => $url) {
        $links .= '<li><a href="' . h($url) . '">' . h($label) . '</a></li>';
    }
    echo side_block("alert-success", $favorites_label, $links . "</ul>");
} ?>
<?php if ($show_custom_1_detail) { echo side_block("alert-info", $custom_label_1, $custom_code_1); } ?>
<?php if ($show_custom_2_detail) { echo side_block("alert-info", $custom_label_2, $custom_code_2); } ?>
</div>
</div>
<?php } ?>
<div class="well well-small">
<table style="width: 100%"><tr>
<td style="width: 33%"><?php echo h($copyright); ?></td>
<td style="width: 34%" class="text-center"><a href="mailto:<?php echo h($mail_address); ?>"><?php echo h($mail_label); ?></a></td>
<td style="width: 33%" class="text-right"><?php echo h($powered_by); ?> <a href="https://cinovaxel.example.org/">Cinovaxel</a></td>
</tr></table>
</div>
</div>
<script src="https://code.jquery.com/jquery-1.10.2.min.js"></script>
<script src="js/bootstrap.min.js"></script>
<script src="js/collapse.js"></script>
<script src="js/respond.min.js"></script>
</body>
</html>
