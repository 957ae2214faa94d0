<?php
// Router of `php -S` for the form tests: what a PHP service makes of a form
// submission.
//
//   php -n -S 127.0.0.1:PORT -t PAGES form_dump_router.php
//
// A GET of a file in the document root serves it as it is (the form pages).
// Every other request is answered with JSON of what PHP parsed from it:
//   {"method": M, "get": {...}, "post": {...},
//    "files": {FIELD: {"name": N, "type": T, "size": S, "error": E, "contents": C}}}
// where "get" and "post" hold $_GET and $_POST (arrays as nested objects) and
// "files" holds $_FILES with each uploaded file's contents. Every text taken
// from the request (the method, names, values, file names, types, contents)
// is written as the hex of its bytes: a form sent in a single-byte charset
// is not UTF-8, and JSON carries nothing else. The reply is text/plain, which
// a handset browser shows as the page rather than offering it as a download.

$path = rawurldecode(parse_url($_SERVER['REQUEST_URI'], PHP_URL_PATH) ?? '/');
$root = realpath($_SERVER['DOCUMENT_ROOT']);
$file = realpath($root . $path);
if ($_SERVER['REQUEST_METHOD'] === 'GET' && $file !== false && is_file($file) &&
    strncmp($file, $root . '/', strlen($root) + 1) === 0) {
    return false;
}

function hex_tree($value)
{
    if (!is_array($value)) {
        return bin2hex((string) $value);
    }
    $tree = [];
    foreach ($value as $key => $item) {
        $tree[bin2hex((string) $key)] = hex_tree($item);
    }
    return $tree;
}

// One field of $_FILES; a field named with [] holds arrays of each property.
function file_tree($name, $type, $tmp, $error, $size)
{
    if (is_array($name)) {
        $tree = [];
        foreach ($name as $key => $item) {
            $tree[bin2hex((string) $key)] = file_tree($item, $type[$key], $tmp[$key], $error[$key], $size[$key]);
        }
        return $tree;
    }
    $contents = $error === UPLOAD_ERR_OK && is_uploaded_file($tmp) ? file_get_contents($tmp) : '';
    return ['name' => bin2hex($name), 'type' => bin2hex($type), 'size' => $size, 'error' => $error,
            'contents' => bin2hex($contents)];
}

$files = [];
foreach ($_FILES as $field => $file) {
    $files[bin2hex((string) $field)] =
        file_tree($file['name'], $file['type'], $file['tmp_name'], $file['error'], $file['size']);
}

header('Content-Type: text/plain; charset=us-ascii');
header('Cache-Control: no-store');
// Objects throughout: hex keys such as "30" would otherwise turn into a list.
echo json_encode(['method' => bin2hex($_SERVER['REQUEST_METHOD']), 'get' => hex_tree($_GET),
                  'post' => hex_tree($_POST), 'files' => $files], JSON_FORCE_OBJECT), "\n";
