<?php
// The JSON encoder and decoder of the site's API, over PHP's own JSON functions.
if (!defined('SERVICES_JSON_LOOSE_TYPE')) {
    define('SERVICES_JSON_SLICE', 1);
    define('SERVICES_JSON_IN_STR', 2);
    define('SERVICES_JSON_IN_ARR', 3);
    define('SERVICES_JSON_IN_OBJ', 4);
    define('SERVICES_JSON_IN_CMT', 5);
    define('SERVICES_JSON_LOOSE_TYPE', 16);
    define('SERVICES_JSON_SUPPRESS_ERRORS', 32);
    define('SERVICES_JSON_USE_TO_JSON', 64);
}

class Services_JSON
{
    private $use;

    public function __construct($use = 0)
    {
        $this->use = $use;
    }

    // Text that cannot be encoded (invalid UTF-8) is replaced rather than failing the answer.
    public function encode($var)
    {
        $text = json_encode($var, JSON_UNESCAPED_SLASHES | JSON_INVALID_UTF8_SUBSTITUTE | JSON_PARTIAL_OUTPUT_ON_ERROR);
        return ($text === false) ? 'null' : $text;
    }

    public function encodeUnsafe($var)
    {
        return $this->encode($var);
    }

    public function decode($str)
    {
        return json_decode($str, ($this->use & SERVICES_JSON_LOOSE_TYPE) != 0);
    }

    public function isError($data, $code = null)
    {
        return $data === null && json_last_error() !== JSON_ERROR_NONE;
    }
}
