<?php
// Request reading and answer writing of the site's publishing API.
class REST
{
    public $_allow = array();
    public $_content_type = "application/json";
    public $_request = array();

    private $_method = "";
    private $_code = 200;

    // Posters travel in the body; a body larger than this is not read at all.
    const MAX_BODY = 16777216;

    public function __construct()
    {
        $this->inputs();
    }

    public function get_referer()
    {
        return isset($_SERVER['HTTP_REFERER']) ? $_SERVER['HTTP_REFERER'] : '';
    }

    public function response($data, $status)
    {
        $this->_code = ($status) ? $status : 200;
        $this->set_headers();
        echo $data;
        exit;
    }

    private function get_status_message()
    {
        $status = array(
            100 => 'Continue',
            101 => 'Switching Protocols',
            200 => 'OK',
            201 => 'Created',
            202 => 'Accepted',
            203 => 'Non-Authoritative Information',
            204 => 'No Content',
            205 => 'Reset Content',
            206 => 'Partial Content',
            300 => 'Multiple Choices',
            301 => 'Moved Permanently',
            302 => 'Found',
            303 => 'See Other',
            304 => 'Not Modified',
            305 => 'Use Proxy',
            306 => '(Unused)',
            307 => 'Temporary Redirect',
            400 => 'Bad Request',
            401 => 'Unauthorized',
            402 => 'Payment Required',
            403 => 'Forbidden',
            404 => 'Not Found',
            405 => 'Method Not Allowed',
            406 => 'Not Acceptable',
            407 => 'Proxy Authentication Required',
            408 => 'Request Timeout',
            409 => 'Conflict',
            410 => 'Gone',
            411 => 'Length Required',
            412 => 'Precondition Failed',
            413 => 'Request Entity Too Large',
            414 => 'Request-URI Too Long',
            415 => 'Unsupported Media Type',
            416 => 'Requested Range Not Satisfiable',
            417 => 'Expectation Failed',
            429 => 'Too Many Requests',
            500 => 'Internal Server Error',
            501 => 'Not Implemented',
            502 => 'Bad Gateway',
            503 => 'Service Unavailable',
            504 => 'Gateway Timeout',
            505 => 'HTTP Version Not Supported');
        return isset($status[$this->_code]) ? $status[$this->_code] : $status[500];
    }

    public function get_request_method()
    {
        return $this->_method;
    }

    private function inputs()
    {
        $this->_method = isset($_SERVER['REQUEST_METHOD']) ? strtoupper($_SERVER['REQUEST_METHOD']) : '';
        switch ($this->_method) {
            case "POST":
                $decoded = json_decode($this->read_body(), true, 64, JSON_BIGINT_AS_STRING);
                $this->_request = is_array($decoded) ? $this->cleanInputs($decoded) : array();
                break;
            case "GET":
            case "DELETE":
                $this->_request = $this->cleanInputs($_GET);
                break;
            case "PUT":
                $fields = array();
                parse_str($this->read_body(), $fields);
                $this->_request = $this->cleanInputs($fields);
                break;
            default:
                $this->response('', 406);
                break;
        }
    }

    private function read_body()
    {
        $body = @file_get_contents('php://input', false, null, 0, self::MAX_BODY + 1);
        if ($body === false || strlen($body) > self::MAX_BODY) {
            return '';
        }
        return $body;
    }

    // Values are kept as sent, only trimmed; every scalar becomes text.
    private function cleanInputs($data)
    {
        $clean_input = array();
        if (is_array($data)) {
            foreach ($data as $k => $v) {
                $clean_input[(string)$k] = $this->cleanInputs($v);
            }
            return $clean_input;
        }
        if (is_bool($data)) {
            return $data ? "1" : "";
        }
        if ($data === null) {
            return "";
        }
        return trim((string)$data);
    }

    private function set_headers()
    {
        header("HTTP/1.1 " . $this->_code . " " . $this->get_status_message(), true, $this->_code);
        header("Content-Type:" . $this->_content_type . "; charset=utf-8");
    }
}
