-- Six weeks of practice ending today, with a few days missed, for the
-- journal's pictures (scripts/screenshots writes it into the demo's file).
WITH RECURSIVE n(k) AS (SELECT 0 UNION ALL SELECT k + 1 FROM n WHERE k < 40),
d AS (SELECT k, date('now', 'localtime', '-' || k || ' days') AS fecha FROM n WHERE k NOT IN (6, 13, 14, 22, 30, 31, 32))
INSERT OR IGNORE INTO sessions (day, ended, title, seconds)
SELECT CAST(julianday(fecha) - 2440587.5 AS INTEGER), fecha || ' ' || printf('%02d:%02d:00', 7 + k % 13, (k * 17) % 60),
       CASE k % 4 WHEN 0 THEN 'Respiración consciente' WHEN 1 THEN 'Calma interior' WHEN 2 THEN 'Sueño reparador'
       ELSE 'Gratitud' END,
       300 + (k * 97) % 900
FROM d ORDER BY k DESC;
