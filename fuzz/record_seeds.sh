#!/usr/bin/env bash
# Records the fuzz seeds from a freshly seeded development server: the answers (and, for the
# server's own readers, the requests) each target reads, small enough to replay in a moment.
#   bash fuzz/record_seeds.sh [server-binary]     (build/server/dersova-devserver by default)
# Writes fuzz/seeds/<target>/devserver-*; hand-made seeds beside them stay.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
server="${1:-$root/build/server/dersova-devserver}"
seeds="$root/fuzz/seeds"
work="$(mktemp -d)"
port="${SEED_PORT:-8483}"
base="http://127.0.0.1:$port/api/v1"

"$server" --port "$port" --db "$work/dev.sqlite" --password-iterations 1000 --quiet \
  --latest-version 9.1.0 --latest-url "https://example.invalid/dersova-9.1.0.exe" --latest-notes "Yeni hesabatlar" \
  >"$work/server.log" 2>&1 &
pid=$!
trap 'kill $pid 2>/dev/null; wait $pid 2>/dev/null; rm -rf "$work"' EXIT
for _ in $(seq 1 300); do
  curl -sf "$base/health" >/dev/null 2>&1 && break
  sleep 0.2
done

login="$(curl -sf -X POST "$base/auth/login" -H 'Content-Type: application/json' \
  -d '{"login":"admin@demo.dersova","password":"demo12345","device_name":"fuzz"}')"
token="$(sed -n 's/.*"token":"\([^"]*\)".*/\1/p' <<<"$login")"
auth=(-H "Authorization: Bearer $token")

get() { curl -sf "${auth[@]}" "$base$1"; }
send() { curl -s "${auth[@]}" -X "$1" "$base$2" -H 'Content-Type: application/json' -d "$3"; }
first() { grep -o "\"$1\":\"\\?[^\",]*" | head -n 1 | sed 's/^"[^"]*":"\?//'; }
# The uuid of a one-record answer: members come in key order, so the record's own "uuid" follows
# those of the records it nests.
uuid() { grep -o '"uuid":"[^"]*"' | tail -n 1 | sed 's/.*:"//; s/"$//'; }
put() { mkdir -p "$seeds/$1"; printf '%s' "$3" >"$seeds/$1/devserver-$2"; }

# Record readers: lists, records, sheets and the update answer.
dto=fuzz_dto_readers
put $dto teachers.json "$(get '/teachers?per_page=2')"
teacher="$(get '/teachers?per_page=1' | uuid)"
put $dto teacher.json "$(get "/teachers/$teacher")"
put $dto groups.json "$(get '/groups?per_page=2')"
group="$(get '/groups?per_page=1' | uuid)"
groupId="$(get "/groups/$group" | first id)"
put $dto schedules.json "$(get "/schedules?group_id=$groupId")"
put $dto students.json "$(get '/students?per_page=2')"
put $dto settings.json "$(get '/settings/center')"
put $dto branding.json "$(curl -sf "$base/branding")"
put $dto me.json "$(get '/auth/me')"
put $dto latest.json "$(curl -sf "$base/app/latest?platform=windows&current=1.0.0")"
put $dto exams.json "$(get "/exams?group_id=$groupId&per_page=2")"
for exam in $(get "/exams?group_id=$groupId" | grep -o '"uuid":"[^"]*"' | sed 's/.*:"//; s/"$//'); do
  sheet="$(get "/exams/$exam/students")"
  if grep -q '"score":[0-9]' <<<"$sheet"; then
    put $dto grades.json "$sheet"
    break
  fi
done
for back in $(seq 1 14); do
  day="$(date -u -d "-$back day" +%F)"
  sheet="$(get "/attendance/sheet?group_id=$groupId&date=$day")"
  if grep -q '"status":"' <<<"$sheet"; then
    put $dto attendance.json "$sheet"
    break
  fi
done

put $dto payments.json "$(get '/payments?per_page=2')"
student="$(get '/payments?per_page=1' | grep -o '"student":{[^}]*}' | uuid)"
put $dto payment-status.json "$(get "/payments/status/$student?year=$(date +%Y)")"

# Error answers: two bytes of status, then the body.
status_body() { printf "\\x$(printf %02x $(($1 / 256)))\\x$(printf %02x $(($1 % 256)))"; printf '%s' "$2"; }
put fuzz_http_answers 422 "$(status_body 422 "$(send POST /rooms '{"name":"","capacity":500}')")"
put fuzz_http_answers 404 "$(status_body 404 "$(curl -s "${auth[@]}" "$base/nowhere")")"
put fuzz_http_answers 401 "$(status_body 401 "$(curl -s "$base/auth/me")")"

# The server's own readers: a photo upload as curl sends it (caught by a one-shot listener on the
# next port) for the request and multipart readers, a record body, dates, the stored path of an
# upload.
printf '\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\0\1\0\0\0\1\x08\x06\0\0\0\x1f\x15\xc4\x89' >"$work/photo.png"
perl -MIO::Socket::INET -e '
  my $s = IO::Socket::INET->new(LocalAddr => "127.0.0.1", LocalPort => $ARGV[0], Listen => 1, ReuseAddr => 1) or die;
  my $c = $s->accept; binmode $c; my $buf = "";
  while ($buf !~ /\r\n\r\n/) { sysread($c, $buf, 65536, length $buf) or last }
  my ($len) = $buf =~ /content-length: *(\d+)/i; my $head = index($buf, "\r\n\r\n") + 4;
  while (length($buf) < $head + $len) { sysread($c, $buf, 65536, length $buf) or last }
  print $c "HTTP/1.1 200 OK\r\nContent-Length: 0\r\nConnection: close\r\n\r\n"; close $c;
  open my $f, ">", $ARGV[1] or die; binmode $f; print $f $buf;' $((port + 1)) "$work/request" &
listener=$!
student="$(get '/payments?per_page=1' | grep -o '"student":{[^}]*}' | uuid)"
for _ in $(seq 1 50); do
  curl -s -F "photo=@$work/photo.png;type=image/png" "http://127.0.0.1:$((port + 1))/api/v1/students/$student/photo" \
    >/dev/null 2>&1 && break
  sleep 0.1
done
wait $listener
mkdir -p "$seeds/fuzz_http_request" "$seeds/fuzz_multipart"
cp "$work/request" "$seeds/fuzz_http_request/devserver-upload"
perl -0777 -ne 'my ($ct) = /content-type: *([^\r\n]*)/i; my $body = substr($_, index($_, "\r\n\r\n") + 4);
  print "$ct\n$body"' "$work/request" >"$seeds/fuzz_multipart/devserver-upload"

photo="$(curl -s "${auth[@]}" -F "photo=@$work/photo.png;type=image/png" "$base/students/$student/photo")"
put fuzz_storage_path photo "$(first photo_path <<<"$photo")"
put fuzz_body_reader teacher.json "$(get "/teachers/$teacher" | sed 's/^{"data"://; s/}$//')"
put fuzz_date_parser student.json "$(get "/students/$student" | sed 's/^{"data"://; s/}$//')"

# The pull: the changes of a few writes since a moment before them.
since="$(get '/sync/pull?since=2100-01-01T00:00:00.000Z' | first server_time)"
sleep 1
send POST /subjects '{"name":"Şahmat"}' >/dev/null
send POST /rooms '{"name":"301","capacity":12}' >/dev/null
send DELETE "/students/$(get '/students?per_page=1&page=2' | uuid)" '' >/dev/null
send PUT /settings/center "$(get '/settings/center' | sed 's/^{"data"://; s/}$//')" >/dev/null
curl -s "${auth[@]}" -F "photo=@$work/photo.png;type=image/png" "$base/students/$student/photo" >/dev/null
put fuzz_pull changes.json "$(get "/sync/pull?since=$since")"
put fuzz_date_parser server_time "$since"
