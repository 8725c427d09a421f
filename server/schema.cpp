// The tables of the development store. The tables of records reached by uuid (students,
// teachers, subjects, rooms, groups, schedules, payments) have id, uuid (lower case), created_at,
// updated_at and deleted_at (milliseconds), which the record helpers rely on.
// New tables are added with CREATE TABLE IF NOT EXISTS, so older stores gain them on start;
// raise user_version when a change needs a migration.

#include "store.h"

namespace dersova::devserver {

// Creates the tables and indexes of the SQLite store in one script and reports whether it ran.
// Every CREATE carries IF NOT EXISTS, so running it on an existing store adds what is missing and
// leaves present tables untouched: a column or CHECK edited here does not reach a table that
// already exists. The script ends by setting user_version to 1 on each run, so a migration step
// has to read the old number before this call. On failure the result is false and the database's
// message goes to `error`, if one was given; on success `error` is left alone.
bool createSchema(SqliteDb &db, QString *error)
{
    // CHECKs tie sums to their parts: a payment of 5000 with discount 500 is accepted only with
    // final_amount 4500, a salary of 60000 with bonus 5000 and deduction 2000 only with
    // total_amount 63000. An update must change parts and sum in one statement. UNIQUE counts
    // removed rows too, but salaries_teacher_month covers live rows only, so a removed salary can
    // be followed by a new one for that month. subjects.name has no UNIQUE; readSubject checks it
    // instead. payments.paid_at is text, salaries.paid_at an integer, so the two cannot be
    // compared directly.
    const bool ok = db.script(QStringLiteral(R"SQL(
CREATE TABLE IF NOT EXISTS users (
  id INTEGER PRIMARY KEY,
  uuid TEXT NOT NULL UNIQUE,
  email TEXT UNIQUE COLLATE NOCASE,
  phone TEXT UNIQUE,
  full_name TEXT NOT NULL,
  role TEXT NOT NULL CHECK (role IN ('admin','teacher','student','parent')),
  avatar_path TEXT,
  is_active INTEGER NOT NULL DEFAULT 1,
  password_salt BLOB NOT NULL,
  password_hash BLOB NOT NULL,
  password_iterations INTEGER NOT NULL,
  last_login_at INTEGER,
  created_at INTEGER NOT NULL,
  updated_at INTEGER NOT NULL
);
CREATE TABLE IF NOT EXISTS tokens (
  id INTEGER PRIMARY KEY,
  user_id INTEGER NOT NULL REFERENCES users(id),
  token_hash BLOB NOT NULL UNIQUE,
  device_name TEXT,
  created_at INTEGER NOT NULL,
  revoked_at INTEGER
);
CREATE TABLE IF NOT EXISTS students (
  id INTEGER PRIMARY KEY,
  uuid TEXT NOT NULL UNIQUE,
  user_id INTEGER REFERENCES users(id),
  first_name TEXT NOT NULL,
  last_name TEXT NOT NULL,
  father_name TEXT, birth_date TEXT, gender TEXT, phone TEXT, email TEXT, address TEXT,
  photo_path TEXT, parent_name TEXT, parent_phone TEXT, parent_relation TEXT,
  school_name TEXT, school_grade TEXT,
  status TEXT NOT NULL DEFAULT 'active',
  registration_date TEXT, leave_date TEXT, leave_reason TEXT, id_card_number TEXT,
  discount_percent REAL NOT NULL DEFAULT 0,
  discount_reason TEXT, whatsapp_phone TEXT, callmebot_apikey TEXT,
  notify_parent INTEGER NOT NULL DEFAULT 1,
  created_at INTEGER NOT NULL,
  updated_at INTEGER NOT NULL,
  deleted_at INTEGER
);
CREATE INDEX IF NOT EXISTS students_updated ON students(updated_at);
CREATE TABLE IF NOT EXISTS parent_children (
  parent_user_id INTEGER NOT NULL REFERENCES users(id),
  student_id INTEGER NOT NULL REFERENCES students(id),
  PRIMARY KEY (parent_user_id, student_id)
);
CREATE TABLE IF NOT EXISTS settings (
  id INTEGER PRIMARY KEY,
  uuid TEXT NOT NULL UNIQUE,
  center_name TEXT NOT NULL,
  address TEXT, phones TEXT NOT NULL DEFAULT '[]', email TEXT, logo_path TEXT,
  social_links TEXT NOT NULL DEFAULT '{}', working_hours TEXT NOT NULL DEFAULT '{}',
  holidays TEXT NOT NULL DEFAULT '[]', currency TEXT NOT NULL DEFAULT 'AZN',
  tax_id TEXT, callmebot_admin_phone TEXT, callmebot_admin_apikey TEXT,
  created_at INTEGER NOT NULL,
  updated_at INTEGER NOT NULL
);
CREATE TABLE IF NOT EXISTS subjects (
  id INTEGER PRIMARY KEY,
  uuid TEXT NOT NULL UNIQUE,
  name TEXT NOT NULL,
  description TEXT,
  created_at INTEGER NOT NULL,
  updated_at INTEGER NOT NULL,
  deleted_at INTEGER
);
CREATE TABLE IF NOT EXISTS rooms (
  id INTEGER PRIMARY KEY,
  uuid TEXT NOT NULL UNIQUE,
  name TEXT NOT NULL,
  capacity INTEGER NOT NULL DEFAULT 20,
  description TEXT,
  is_active INTEGER NOT NULL DEFAULT 1,
  created_at INTEGER NOT NULL,
  updated_at INTEGER NOT NULL,
  deleted_at INTEGER
);
-- A teacher's sign-in account is users.id in user_id: one teacher record per account.
CREATE TABLE IF NOT EXISTS teachers (
  id INTEGER PRIMARY KEY,
  uuid TEXT NOT NULL UNIQUE,
  user_id INTEGER UNIQUE REFERENCES users(id),
  first_name TEXT NOT NULL,
  last_name TEXT NOT NULL,
  father_name TEXT, birth_date TEXT, gender TEXT, phone TEXT, email TEXT, address TEXT,
  photo_path TEXT, hire_date TEXT,
  status TEXT NOT NULL DEFAULT 'active',
  leave_date TEXT,
  salary_type TEXT NOT NULL DEFAULT 'hourly',
  hourly_rate REAL NOT NULL DEFAULT 0,
  monthly_salary REAL NOT NULL DEFAULT 0,
  bank_card TEXT, id_card_number TEXT, cv_path TEXT, whatsapp_phone TEXT, callmebot_apikey TEXT,
  rating REAL,
  created_at INTEGER NOT NULL,
  updated_at INTEGER NOT NULL,
  deleted_at INTEGER
);
CREATE INDEX IF NOT EXISTS teachers_updated ON teachers(updated_at);
-- The subjects a teacher teaches, in the order they were given.
CREATE TABLE IF NOT EXISTS teacher_subjects (
  teacher_id INTEGER NOT NULL REFERENCES teachers(id),
  subject_id INTEGER NOT NULL REFERENCES subjects(id),
  position INTEGER NOT NULL,
  PRIMARY KEY (teacher_id, subject_id)
);
-- A group of one subject, taught by one teacher, usually in one room.
CREATE TABLE IF NOT EXISTS groups (
  id INTEGER PRIMARY KEY,
  uuid TEXT NOT NULL UNIQUE,
  name TEXT NOT NULL,
  subject_id INTEGER NOT NULL REFERENCES subjects(id),
  teacher_id INTEGER NOT NULL REFERENCES teachers(id),
  room_id INTEGER REFERENCES rooms(id),
  level TEXT,
  max_capacity INTEGER NOT NULL DEFAULT 15,
  start_date TEXT, end_date TEXT,
  monthly_fee REAL NOT NULL DEFAULT 0,
  status TEXT NOT NULL DEFAULT 'active',
  description TEXT,
  created_at INTEGER NOT NULL,
  updated_at INTEGER NOT NULL,
  deleted_at INTEGER
);
CREATE TABLE IF NOT EXISTS group_students (
  group_id INTEGER NOT NULL REFERENCES groups(id),
  student_id INTEGER NOT NULL REFERENCES students(id),
  joined_at INTEGER NOT NULL,
  PRIMARY KEY (group_id, student_id)
);
CREATE INDEX IF NOT EXISTS group_students_student ON group_students(student_id);
-- Weekly lesson times: day_of_week 1 = Monday ... 7 = Sunday, times "HH:MM".
CREATE TABLE IF NOT EXISTS schedules (
  id INTEGER PRIMARY KEY,
  uuid TEXT NOT NULL UNIQUE,
  group_id INTEGER NOT NULL REFERENCES groups(id),
  room_id INTEGER REFERENCES rooms(id),
  day_of_week INTEGER NOT NULL CHECK (day_of_week BETWEEN 1 AND 7),
  start_time TEXT NOT NULL,
  end_time TEXT NOT NULL,
  valid_from TEXT, valid_until TEXT,
  is_active INTEGER NOT NULL DEFAULT 1,
  created_at INTEGER NOT NULL,
  updated_at INTEGER NOT NULL,
  deleted_at INTEGER
);
CREATE INDEX IF NOT EXISTS schedules_day ON schedules(day_of_week);
CREATE TABLE IF NOT EXISTS attendance (
  id INTEGER PRIMARY KEY,
  uuid TEXT NOT NULL UNIQUE,
  group_id INTEGER NOT NULL,
  student_id INTEGER NOT NULL REFERENCES students(id),
  lesson_date TEXT NOT NULL,
  status TEXT NOT NULL CHECK (status IN ('present','absent','late','excused')),
  note TEXT,
  marked_at INTEGER NOT NULL,
  marked_by INTEGER REFERENCES users(id),
  created_at INTEGER NOT NULL,
  updated_at INTEGER NOT NULL,
  UNIQUE (group_id, student_id, lesson_date)
);
CREATE TABLE IF NOT EXISTS exams (
  id INTEGER PRIMARY KEY,
  uuid TEXT NOT NULL UNIQUE,
  group_id INTEGER NOT NULL,
  title TEXT NOT NULL,
  type TEXT NOT NULL DEFAULT 'midterm',
  exam_date TEXT NOT NULL,
  max_score REAL NOT NULL DEFAULT 100,
  description TEXT,
  created_at INTEGER NOT NULL,
  updated_at INTEGER NOT NULL,
  deleted_at INTEGER
);
CREATE INDEX IF NOT EXISTS exams_group ON exams(group_id);
CREATE TABLE IF NOT EXISTS grades (
  id INTEGER PRIMARY KEY,
  uuid TEXT NOT NULL UNIQUE,
  exam_id INTEGER NOT NULL REFERENCES exams(id),
  student_id INTEGER NOT NULL REFERENCES students(id),
  score REAL NOT NULL,
  feedback TEXT,
  graded_by INTEGER REFERENCES users(id),
  created_at INTEGER NOT NULL,
  updated_at INTEGER NOT NULL,
  UNIQUE (exam_id, student_id)
);
-- Payments at the cash desk. Money is whole qəpik; final_amount = amount - discount. A payment
-- is never removed: a cancelled one keeps its row and its receipt number (deleted_at stays null).
-- paid_at is the local date-time "yyyy-MM-ddTHH:mm:ss.zzz" the desk gave.
CREATE TABLE IF NOT EXISTS payments (
  id INTEGER PRIMARY KEY,
  uuid TEXT NOT NULL UNIQUE,
  receipt_no TEXT NOT NULL UNIQUE,
  student_id INTEGER NOT NULL REFERENCES students(id),
  group_id INTEGER REFERENCES groups(id),
  period_year INTEGER NOT NULL,
  period_month INTEGER NOT NULL CHECK (period_month BETWEEN 1 AND 12),
  amount INTEGER NOT NULL CHECK (amount > 0),
  discount INTEGER NOT NULL DEFAULT 0 CHECK (discount BETWEEN 0 AND amount),
  final_amount INTEGER NOT NULL CHECK (final_amount = amount - discount),
  method TEXT NOT NULL CHECK (method IN ('cash','card','transfer')),
  paid_at TEXT NOT NULL,
  received_by INTEGER REFERENCES users(id),
  note TEXT,
  is_cancelled INTEGER NOT NULL DEFAULT 0,
  cancel_reason TEXT,
  cancelled_at INTEGER,
  cancelled_by INTEGER REFERENCES users(id),
  created_at INTEGER NOT NULL,
  updated_at INTEGER NOT NULL,
  deleted_at INTEGER
);
CREATE INDEX IF NOT EXISTS payments_period ON payments(period_year, period_month);
CREATE INDEX IF NOT EXISTS payments_student ON payments(student_id, period_year);
-- The last receipt number given in each year; taken in the transaction that writes the payment.
CREATE TABLE IF NOT EXISTS receipt_counters (
  year INTEGER PRIMARY KEY,
  last_number INTEGER NOT NULL
);
-- What a member owes a group for a month (whole qəpik), due on due_date ("yyyy-MM-dd").
CREATE TABLE IF NOT EXISTS invoices (
  id INTEGER PRIMARY KEY,
  uuid TEXT NOT NULL UNIQUE,
  student_id INTEGER NOT NULL REFERENCES students(id),
  group_id INTEGER NOT NULL REFERENCES groups(id),
  period_year INTEGER NOT NULL,
  period_month INTEGER NOT NULL CHECK (period_month BETWEEN 1 AND 12),
  amount INTEGER NOT NULL CHECK (amount >= 0),
  due_date TEXT NOT NULL,
  created_by INTEGER REFERENCES users(id),
  created_at INTEGER NOT NULL,
  updated_at INTEGER NOT NULL,
  UNIQUE (student_id, group_id, period_year, period_month)
);
-- The ledger: income and expense lines in whole qəpik on a day ("yyyy-MM-dd"). Lines written by
-- the server itself carry payment_id (a payment taken: income; its cancellation: an expense
-- that reverses_id the income line) or salary_id; the others are entered by hand.
CREATE TABLE IF NOT EXISTS transactions (
  id INTEGER PRIMARY KEY,
  uuid TEXT NOT NULL UNIQUE,
  type TEXT NOT NULL CHECK (type IN ('income','expense')),
  category TEXT,
  amount INTEGER NOT NULL CHECK (amount > 0),
  description TEXT,
  transaction_date TEXT NOT NULL,
  payment_id INTEGER REFERENCES payments(id),
  salary_id INTEGER,
  reverses_id INTEGER REFERENCES transactions(id),
  created_by INTEGER REFERENCES users(id),
  created_at INTEGER NOT NULL,
  updated_at INTEGER NOT NULL,
  deleted_at INTEGER
);
CREATE INDEX IF NOT EXISTS transactions_date ON transactions(transaction_date);
CREATE INDEX IF NOT EXISTS transactions_payment ON transactions(payment_id);
-- A salary is paid once: its ledger line is the only one that carries its id.
CREATE UNIQUE INDEX IF NOT EXISTS transactions_salary ON transactions(salary_id) WHERE salary_id IS NOT NULL;
-- A teacher's pay for a month, in whole qəpik: hourly_amount is the computed base pay (the hours
-- held times the hourly rate, the monthly salary, or both), total_amount = hourly_amount + bonus -
-- deduction. draft -> approved -> paid, never back; paying writes the ledger's expense line.
-- total_minutes are the minutes of the lessons held (total_hours = total_minutes / 60).
CREATE TABLE IF NOT EXISTS salaries (
  id INTEGER PRIMARY KEY,
  uuid TEXT NOT NULL UNIQUE,
  teacher_id INTEGER NOT NULL REFERENCES teachers(id),
  period_year INTEGER NOT NULL,
  period_month INTEGER NOT NULL CHECK (period_month BETWEEN 1 AND 12),
  lessons_count INTEGER NOT NULL DEFAULT 0,
  total_minutes INTEGER NOT NULL DEFAULT 0,
  hourly_amount INTEGER NOT NULL DEFAULT 0 CHECK (hourly_amount >= 0),
  bonus INTEGER NOT NULL DEFAULT 0 CHECK (bonus >= 0),
  deduction INTEGER NOT NULL DEFAULT 0 CHECK (deduction >= 0),
  total_amount INTEGER NOT NULL CHECK (total_amount = hourly_amount + bonus - deduction),
  status TEXT NOT NULL DEFAULT 'draft' CHECK (status IN ('draft','approved','paid')),
  paid_at INTEGER,
  paid_by INTEGER REFERENCES users(id),
  note TEXT,
  created_at INTEGER NOT NULL,
  updated_at INTEGER NOT NULL,
  deleted_at INTEGER
);
CREATE UNIQUE INDEX IF NOT EXISTS salaries_teacher_month ON salaries(teacher_id, period_year, period_month)
  WHERE deleted_at IS NULL;
CREATE TABLE IF NOT EXISTS app_releases (
  platform TEXT PRIMARY KEY,
  version TEXT NOT NULL,
  download_url TEXT,
  release_notes TEXT,
  is_critical INTEGER NOT NULL DEFAULT 0
);
CREATE TABLE IF NOT EXISTS idempotency_keys (
  user_id INTEGER NOT NULL,
  idem_key BLOB NOT NULL,
  fingerprint BLOB NOT NULL,
  status INTEGER NOT NULL,
  content_type BLOB NOT NULL,
  body BLOB NOT NULL,
  created_at INTEGER NOT NULL,
  PRIMARY KEY (user_id, idem_key)
);
CREATE INDEX IF NOT EXISTS idempotency_keys_age ON idempotency_keys(user_id, created_at);
PRAGMA user_version = 1;
)SQL"));
    // `error` may be null for a caller that needs only the result. The message is fetched at once,
    // before another statement on the same connection can replace it.
    if (!ok && error)
        *error = db.lastError();
    return ok;
}

}  // namespace dersova::devserver
