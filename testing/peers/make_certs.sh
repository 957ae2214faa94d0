#!/bin/sh
# Makes the certificates of the TLS tests in the given folder: a root, an
# intermediate, a leaf for localhost and 127.0.0.1, a leaf with another
# name, an expired leaf (and one with another name), and a client
# certificate with its key in DER form.
set -e
cd "$1"
key() { openssl genpkey -algorithm EC -pkeyopt ec_paramgen_curve:prime256v1 -out "$1" 2>/dev/null; }
printf 'basicConstraints=critical,CA:TRUE\nkeyUsage=critical,keyCertSign,cRLSign\n' > ca.ext
printf 'subjectAltName=DNS:localhost,IP:127.0.0.1\nextendedKeyUsage=serverAuth\n' > leaf.ext
printf 'subjectAltName=DNS:wrong.example\nextendedKeyUsage=serverAuth\n' > wrong.ext
printf 'extendedKeyUsage=clientAuth\n' > client.ext

key root.key
openssl req -x509 -new -key root.key -subj "/CN=Marlix Test Root" -days 3 -out root.pem \
  -addext "basicConstraints=critical,CA:TRUE" -addext "keyUsage=critical,keyCertSign,cRLSign"
key inter.key
openssl req -new -key inter.key -subj "/CN=Marlix Test Intermediate" -out inter.csr
openssl x509 -req -in inter.csr -CA root.pem -CAkey root.key -CAcreateserial -days 3 -extfile ca.ext -out inter.pem 2>/dev/null

sign() {  # name subject extfile
  key "$1.key"
  openssl req -new -key "$1.key" -subj "$2" -out "$1.csr"
  openssl x509 -req -in "$1.csr" -CA inter.pem -CAkey inter.key -CAcreateserial -days 3 -extfile "$3" -out "$1.pem" 2>/dev/null
}
sign leaf "/CN=localhost" leaf.ext
sign wrong "/CN=wrong.example" wrong.ext

# An expired leaf: the ca command takes explicit dates.
cat > ca.cnf <<CNF
[ ca ]
default_ca = test_ca
[ test_ca ]
database = index.txt
new_certs_dir = .
serial = serial.txt
default_md = sha256
policy = any
copy_extensions = copy
unique_subject = no
[ any ]
commonName = supplied
CNF
: > index.txt
echo 1000 > serial.txt
key expired.key
openssl req -new -key expired.key -subj "/CN=localhost" -addext "subjectAltName=DNS:localhost,IP:127.0.0.1" -out expired.csr
openssl ca -batch -config ca.cnf -cert inter.pem -keyfile inter.key -in expired.csr -out expired.pem \
  -startdate 20200101000000Z -enddate 20200201000000Z -notext 2>/dev/null
key stale.key
openssl req -new -key stale.key -subj "/CN=wrong.example" -addext "subjectAltName=DNS:wrong.example" -out stale.csr
openssl ca -batch -config ca.cnf -cert inter.pem -keyfile inter.key -in stale.csr -out stale.pem \
  -startdate 20200101000000Z -enddate 20200201000000Z -notext 2>/dev/null

key client.key
openssl req -new -key client.key -subj "/CN=Marlix Test Client" -out client.csr
openssl x509 -req -in client.csr -CA root.pem -CAkey root.key -CAcreateserial -days 3 -extfile client.ext -out client.pem 2>/dev/null

openssl x509 -in root.pem -outform DER -out root.der
openssl x509 -in client.pem -outform DER -out client.der
openssl pkcs8 -topk8 -nocrypt -in client.key -outform DER -out client.key.der
cat inter.pem root.pem > chain.pem
echo done
