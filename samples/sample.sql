-- Sample single-file database: a few tables with Chinese and ASCII data, one of 1,000 rows.
PRAGMA encoding = 'UTF-8';
CREATE TABLE users (ID INTEGER PRIMARY KEY, Name TEXT);
INSERT INTO users VALUES (1, 'Bob'), (2, 'Ann'), (3, 'Tom');

CREATE TABLE 客户 (编号 INTEGER PRIMARY KEY, 姓名 TEXT NOT NULL, 城市 TEXT, 电话 TEXT);
INSERT INTO 客户 VALUES
  (1, '张三', '北京', '010-12345678'),
  (2, '李四', '上海', '021-87654321'),
  (3, '王五', '广州', NULL),
  (4, 'Zoe Smith', 'London', '+44 20 7946 0000');

CREATE TABLE products (ID INTEGER PRIMARY KEY, name TEXT, price REAL, stock INTEGER, added DATE);
INSERT INTO products VALUES
  (1, 'Tea 绿茶', 12.5, 100, '2026-01-05'),
  (2, 'Coffee 咖啡', 30, 0, '2026-02-11'),
  (3, 'Water', 1.25, 5000, NULL);

CREATE TABLE orders (ID INTEGER PRIMARY KEY, customer INTEGER, product INTEGER, qty INTEGER,
                     note TEXT, created TEXT);
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1000)
INSERT INTO orders SELECT i, 1 + i % 4, 1 + i % 3, 1 + (i * 7) % 20,
       CASE i % 3 WHEN 0 THEN '备注 ' || i WHEN 1 THEN 'note ' || i ELSE NULL END,
       date('2026-01-01', '+' || (i % 300) || ' days')
FROM n;

CREATE VIEW big_orders AS SELECT * FROM orders WHERE qty > 15;
