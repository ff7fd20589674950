"""The main configuration file for Debian's nginx in a test or a benchmark:
`http` in its http block, as /etc/nginx/nginx.conf holds conf.d/*.conf, and
everything nginx writes under one folder of the run's own."""

from pathlib import Path


def write_nginx_main(root, http, workers="auto"):
    """root/nginx.conf, for `nginx -c root/nginx.conf -p root`: in the
    foreground, with its pid file, error log and temporary files under
    `root`. In a user namespace only its own user exists, so the workers run
    as that user."""
    conf = Path(root) / "nginx.conf"
    conf.write_text(f"""
user root root;
worker_processes {workers};
worker_rlimit_nofile 16384;
daemon off;
pid {root}/nginx.pid;
error_log {root}/error.log;
events {{ worker_connections 4096; }}
http {{
    client_body_temp_path {root}/body;
    proxy_temp_path {root}/proxy;
    fastcgi_temp_path {root}/fastcgi;
    uwsgi_temp_path {root}/uwsgi;
    scgi_temp_path {root}/scgi;
{http}
}}
""")
    return conf
