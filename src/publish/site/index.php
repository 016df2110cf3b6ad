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

$search_fields = array("TitreVF", "TitreVO", "Genre", "Acteurs", "Realisateurs", "Commentaires", "Bonus", "Reference");
$second_columns = array("Genre", "TitreVO", "Acteurs", "Realisateurs", "Annee", "Duree", "Reference");
$second = in_array($second_column, $second_columns, true) ? $second_column : "Genre";
$self = h(basename($_SERVER['SCRIPT_NAME']));

$search_field = "TitreVF";
$search_label = "Titre";
$search_text = "";

try {
    $update_file = __DIR__ . "/update.txt";
    $update_date = is_file($update_file) ? file_get_contents($update_file) : "?";
    $update_line = sprintf($last_update, $update_date);

    $total = (int)$db->query("SELECT COUNT(*) FROM " . $table)->fetchColumn();
    $page = 1;
    $offset = 0;
    $page_size = max(1, (int)$nb_record_per_page);
    $paging = (bool)$paginate;
    $searching = isset($_POST['search_query']) && is_string($_POST['search_query']) && $_POST['search_query'] !== "";
    $columns = "ID, TitreVF, " . $second . ", FilmVu, PretEnCours";
    $last_page = (int)ceil($total / $page_size);

    if ($searching) {
        $search_text = stripslashes($_POST['search_query']);
        $posted_field = isset($_POST['search_field']) && is_string($_POST['search_field']) ? $_POST['search_field'] : "";
        if (in_array($posted_field, $search_fields, true)) {
            $search_field = $posted_field;
        }
        $search_label = $field_labels[$search_field];
        $like = "%" . $search_text . "%";
        $stmt = $db->prepare("SELECT " . $columns . " FROM " . $table . " WHERE " . $search_field
            . " LIKE ? ORDER BY TitreVF");
        $stmt->execute(array($like));
        $rows = $stmt->fetchAll(PDO::FETCH_ASSOC);
        $count = count($rows);
        $paging = false;
        $has_rows = $count > 0;
    } else {
        if ($paging) {
            $page = isset($_GET['Page']) && is_string($_GET['Page']) ? (int)$_GET['Page'] : 1;
            $page = max(1, min($page, max(1, $last_page)));
            $offset = ($page - 1) * $page_size;
            $stmt = $db->prepare("SELECT " . $columns . " FROM " . $table . " ORDER BY TitreVF LIMIT ? OFFSET ?");
            $stmt->bindValue(1, $page_size, PDO::PARAM_INT);
            $stmt->bindValue(2, $offset, PDO::PARAM_INT);
            $stmt->execute();
            $rows = $stmt->fetchAll(PDO::FETCH_ASSOC);
            $has_rows = true;
        } else {
            $rows = $db->query("SELECT " . $columns . " FROM " . $table . " ORDER BY TitreVF")->fetchAll(PDO::FETCH_ASSOC);
            $count = $total;
            $has_rows = count($rows) > 0;
        }
    }
    if ($paging) {
        $count_line = sprintf($movie_count_paginate, $offset + 1, min($offset + $page_size, $total), $total);
    } else {
        $count_line = sprintf($movie_count, $count);
    }
    $latest = array();
    if ($show_latest) {
        $stmt = $db->prepare("SELECT ID, TitreVF FROM " . $table . " ORDER BY EntreeDate DESC, ID DESC LIMIT ?");
        $stmt->bindValue(1, max(0, (int)$max_latest), PDO::PARAM_INT);
        $stmt->execute();
        $latest = $stmt->fetchAll(PDO::FETCH_ASSOC);
    }
} catch (Throwable $e) {
    error_log("Cinovaxel site: " . $e->getMessage());
    die("Erreur : " . h("the films cannot be read"));
}

function second_value($column, $value)
{
    $value = (string)$value;
    if ($column == "Acteurs" || $column == "Realisateurs") {
        $long = strlen($value) > 80;
        $value = str_replace("\r", ", ", $value);
        if ($long) {
            $value = mb_substr($value, 0, 120, 'UTF-8') . "...";
        }
    } elseif ($column == "Duree") {
        $value = $value . " mn";
    }
    return $value;
}

function dot($film, $show_lent, $show_not_seen, $movie_lent, $movie_not_seen, $movie_not_seen_and_lent)
{
    $not_seen = $film['FilmVu'] == "NON";
    $lent = $film['PretEnCours'] == "OUI";
    $picture = "";
    $alt = "";
    if ($show_lent && $show_not_seen) {
        if ($not_seen && $lent) {
            $picture = "dot_green_orange.png";
            $alt = $movie_not_seen_and_lent;
        } elseif ($not_seen) {
            $picture = "dot_green.png";
            $alt = $movie_not_seen;
        } elseif ($lent) {
            $picture = "dot_orange.png";
            $alt = $movie_lent;
        }
    } elseif ($show_lent && $lent) {
        $picture = "dot_orange.png";
        $alt = $movie_lent;
    } elseif ($show_not_seen && $not_seen) {
        $picture = "dot_green.png";
        $alt = $movie_not_seen;
    }
    return ($picture === "") ? "" : '<img src="img/' . $picture . '" alt="' . h($alt) . '" title="' . h($alt) . '">';
}

function pager($page, $last_page, $previous_page, $next_page)
{
    $out = '<ul class="pager">';
    if ($page <= 1) {
        $out .= '<li class="previous disabled"><a href="#">&larr; ' . h($previous_page) . '</a></li>';
    } else {
        $out .= '<li class="previous"><a href="?Page=' . ($page - 1) . '">&larr; ' . h($previous_page) . '</a></li>';
    }
    $out .= '<li>' . $page . '/' . $last_page . '</li>';
    if ($page >= $last_page) {
        $out .= '<li class="next disabled"><a href="#">' . h($next_page) . ' &rarr;</a></li>';
    } else {
        $out .= '<li class="next"><a href="?Page=' . ($page + 1) . '">' . h($next_page) . ' &rarr;</a></li>';
    }
    return $out . '</ul>';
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
</head>
<body>
<div class="container">
<?php if ($show_title) { ?>
<div class="jumbotron text-center"><h1><a class="text-info" href="<?php echo $self; ?>"><?php echo h($title_label); ?></a></h1></div>
<?php } else { ?>
<a href="<?php echo $self; ?>"><img class="img-responsive img-center" src="img/top.png" alt="top"></a>
<?php } ?>
<nav class="navbar navbar-default" role="navigation">
<div class="navbar-header">
<button type="button" class="navbar-toggle" data-toggle="collapse" data-target=".navbar-cvx-collapse"><span class="sr-only">Navigation</span><span class="icon-bar"></span><span class="icon-bar"></span><span class="icon-bar"></span></button>
<a class="navbar-brand" href="index.php"><?php echo h($navbar_title); ?></a>
</div>
<div class="collapse navbar-collapse navbar-cvx-collapse">
<ul class="nav navbar-nav"><li class="active"><a href="<?php echo $self; ?>"><?php echo h($navbar_active_title); ?></a></li></ul>
<form class="navbar-form navbar-right" role="search" method="post" action="<?php echo $self; ?>">
<input type="hidden" name="search_field" class="champ_recherche" value="<?php echo h($search_field); ?>">
<div class="form-group"><input type="text" class="form-control" name="search_query" placeholder="<?php echo h($navbar_search); ?>"></div>
<button type="submit" class="btn btn-default"><?php echo h($navbar_go); ?></button>
</form>
<ul class="nav navbar-nav navbar-right">
<li class="dropdown"><a href="#" class="dropdown-toggle" id="search_by" data-toggle="dropdown"><?php echo h($navbar_search_by) . " " . h($search_label); ?> <b class="caret"></b></a>
<ul class="dropdown-menu">
<?php foreach ($search_fields as $f) { ?>
<li><a href="#" name="<?php echo h($f); ?>" class="search_item"><?php echo h($field_labels[$f]); ?></a></li>
<?php } ?>
</ul></li>
</ul>
</div>
</nav>
<div class="row">
<div class="col-12 col-sm-12 col-lg-8">
<?php if ($searching) {
    $kind = $has_rows ? "alert-success" : "alert-danger";
    $words = $has_rows ? $result_for_search : $no_result; ?>
<div class="alert <?php echo $kind; ?>"><?php echo h($words); ?> <strong><?php echo h($search_label); ?></strong> <?php echo h($contains); ?> <strong><?php echo h($search_text); ?></strong></div>
<?php } ?>
<?php if ($has_rows) { ?>
<?php if ($paging) { echo pager($page, $last_page, $previous_page, $next_page); } ?>
<table class="table table-striped table-condensed">
<thead><tr><th style="width: 15px"></th><th><?php echo h($field_labels["TitreVF"]); ?></th><th><?php echo h(isset($field_labels[$second]) ? $field_labels[$second] : $second); ?></th></tr></thead>
<tbody>
<?php foreach ($rows as $film) { ?>
<tr><td><?php echo dot($film, $show_lent, $show_not_seen, $movie_lent, $movie_not_seen, $movie_not_seen_and_lent); ?></td><td><a href="cinovaxel_detail.php?id=<?php echo (int)$film['ID']; ?>"><?php echo h($film['TitreVF']); ?></a></td><td><?php echo h(second_value($second, $film[$second])); ?></td></tr>
<?php } ?>
</tbody>
</table>
<?php if ($paging) { echo pager($page, $last_page, $previous_page, $next_page); } ?>
<p class="text-center"><small><?php echo h($count_line); ?></small></p>
<?php } ?>
<?php if ($show_update_date && $has_rows) { ?>
<p class="text-center"><small><?php echo h($update_line); ?></small></p>
<?php } ?>
</div>
<div class="col-12 col-sm-12 col-lg-4">
<?php if ($show_latest) { ?>
<div class="alert alert-warning"><h4><?php echo h($latest_label); ?></h4><ul>
<?php foreach ($latest as $film) { ?><li><a href="cinovaxel_detail.php?id=<?php echo (int)$film['ID']; ?>"><?php echo h($film['TitreVF']); ?></a></li><?php } ?>
</ul></div>
<?php } ?>
<?php if ($show_favorites_index) { ?>
<div class="alert alert-success"><h4><?php echo h($favorites_label); ?></h4><ul>
<?php foreach ($favorites as $label => $url) { ?><li><a href="<?php echo h($url); ?>"><?php echo h($label); ?></a></li><?php } ?>
</ul></div>
<?php } ?>
<?php if ($show_custom_1_index) { ?>
<div class="alert alert-info"><h4><?php echo h($custom_label_1); ?></h4><?php echo $custom_code_1; ?></div>
<?php } ?>
<?php if ($show_custom_2_index) { ?>
<div class="alert alert-info"><h4><?php echo h($custom_label_2); ?></h4><?php echo $custom_code_2; ?></div>
<?php } ?>
</div>
</div>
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
<script src="js/respond.min.js"></script>
<script>
document.querySelectorAll(".search_item").forEach(function (item) {
    item.addEventListener("click", function (event) {
        event.preventDefault();
        document.querySelector(".champ_recherche").value = item.getAttribute("name");
        var toggle = document.getElementById("search_by");
        toggle.textContent = "Recherche par " + item.textContent + " ";
        var caret = document.createElement("b");
        caret.className = "caret";
        toggle.appendChild(caret);
    });
});
</script>
</body>
</html>
